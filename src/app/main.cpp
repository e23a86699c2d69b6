#include "app/MainWindowFactory.h"
#include "app/ProgramOptions.h"
#include "app/QuitOnSignal.h"
#include "app/SplashScreen.h"
#include "pairing/PermutationTables.h"
#include "ui/Logo.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Pairloom"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PAIRLOOM_VERSION));

    // The command line is read before any window system is needed, so --help works anywhere.
    QString output;
    int exitCode = 0;
    std::optional<ProgramOptions> options;
    {
        QCoreApplication commandLine(argc, argv);
        options = ProgramOptions::parse(QCoreApplication::arguments(), &output, &exitCode);
    }
    if (!options) {
        const QByteArray text = output.toLocal8Bit();
        std::fputs(text.constData(), exitCode == 0 ? stdout : stderr);
        if (!text.endsWith('\n'))
            std::fputc('\n', exitCode == 0 ? stdout : stderr);
        return exitCode;
    }

    QApplication app(argc, argv);
    // The drawn logo in every window's title bar and task switcher; the desktop file names the
    // program for desktops that match windows to menu entries.
    QGuiApplication::setWindowIcon(QIcon(programLogo(256)));
    QGuiApplication::setDesktopFileName(QStringLiteral("pairloom"));
    QuitOnSignal quitOnSignal;

    // Built once, read by every pairing search until the program ends.
    PermutationTables tables;
    MainWindowFactory program(*options);
    startUp(tables, [&](const PermutationTables& t) { return program.showMainWindow(t); });
    // A signal while a start-up question was open ended only that question's event loop.
    if (QuitOnSignal::requested())
        return 0;
    return app.exec();
}

#include "app/MainWindowFactory.h"
#include "app/SplashScreen.h"
#include "pairing/PermutationTables.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Pairloom"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Least related pairs by proportion of shared alleles."_s);
    parser.addHelpOption();
    const QCommandLineOption settingsDir(u"settings-dir"_s, u"The folder of the settings files."_s,
                                         u"DIR"_s);
    const QCommandLineOption serialPort(
        u"serial-port"_s, u"The tag reader's serial port (default: the first that opens)."_s,
        u"PATH"_s);
    parser.addOptions({settingsDir, serialPort});
    parser.process(app);
    const QString port = parser.value(serialPort);

    // Built once, read by every pairing search until the program ends.
    PermutationTables tables;
    startUp(tables, [port](const PermutationTables& t) { return showMainWindow(t, port); });
    return app.exec();
}

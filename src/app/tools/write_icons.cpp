// Writes the program's icon in the sizes desktops ask for, from the same drawn logo the screens
// show: write_icons FOLDER writes FOLDER/NxN/apps/pairloom.png (the hicolor theme's layout).
#include "ui/Logo.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: write_icons FOLDER\n", stderr);
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(size);
        if (!QDir().mkpath(folder) ||
            !programLogo(size).save(folder + QStringLiteral("/pairloom.png"))) {
            std::fprintf(stderr, "write_icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}

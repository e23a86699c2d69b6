#include "app/MainWindowFactory.h"
#include "app/SplashScreen.h"
#include "pairing/PermutationTables.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pairloom"));

    // Built once, read by every pairing search until the program ends.
    PermutationTables tables;
    startUp(tables, showMainWindow);
    return app.exec();
}

#include <QApplication>

// Placeholder until the start-up screen lands.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pairloom"));
    return 0;
}

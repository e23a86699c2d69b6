// Compiled with a logic library's settings by the test layering_qualified_widget_include_refused,
// which expects this file to fail: naming the module does not reach Qt's widgets either.
#include <QtWidgets/QMessageBox>

void layerProbeQualified() {
    QMessageBox::information(nullptr, QString(), QString());
}

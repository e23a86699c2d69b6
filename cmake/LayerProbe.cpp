// Compiled with a logic library's settings by the test layering_widget_include_refused, which
// expects this file to fail: rules cannot reach Qt's widgets.
#include <QMessageBox>

void layerProbe() {
    QMessageBox::information(nullptr, QString(), QString());
}

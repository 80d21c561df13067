// The "main" scene: the main window. Its root view comes with the application shell; until then
// the window shows its chrome over an empty content area.
import QtQuick
import Corvane

MainWindow {
    objectName: "main"
    visible: true
}

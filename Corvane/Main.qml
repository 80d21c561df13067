// The "main" scene: the main window with the root view as its content.
import QtQuick
import Corvane

MainWindow {
    objectName: "main"
    visible: true

    ContentView {
        anchors.fill: parent
    }
}

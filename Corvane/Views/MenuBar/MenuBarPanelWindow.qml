// The window of the menu bar panel: frameless, above other windows, closing as soon as it loses
// the activation. It asks for pages through `navigate`; `tab` is -1 for none.
import QtQuick
import QtQuick.Window
import Corvane

Window {
    id: window

    property int panelHeight: 728

    signal navigate(int route, int tab)

    objectName: "menuBarPanel"
    width: 360
    height: panelHeight
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: CVTheme.content

    onActiveChanged: {
        if (!active && visible)
            close()
    }

    MenuBarPanelModel { id: panelModel }

    MenuBarPanelView {
        objectName: "menuBarPanelView"
        anchors.fill: parent
        model: panelModel
        focus: true
        onNavigate: (route, tab) => window.navigate(route, tab)
        Keys.onEscapePressed: window.close()
    }
}

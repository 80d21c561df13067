// A group of window buttons, left to right as the desktop lays them out (`controls`: "close",
// "minimize", "maximize"), centred in the title band by the window.
pragma ComponentBehavior: Bound
import QtQuick
import Corvane

Row {
    id: buttons

    property var controls: []
    property bool windowActive: true
    property bool maximized: false

    signal closeRequested()
    signal minimizeRequested()
    signal maximizeRequested()

    function accessibleName(kind) {
        if (kind === "close")
            return L10n.string("window.close")
        if (kind === "minimize")
            return L10n.string("window.minimize")
        return L10n.string(buttons.maximized ? "window.restore" : "window.maximize")
    }

    spacing: WindowControls.buttonSpacing

    Repeater {
        model: buttons.controls

        delegate: WindowButton {
            required property string modelData

            objectName: modelData + "Button"
            kind: modelData
            maximized: buttons.maximized
            active: buttons.windowActive
            accessibleName: buttons.accessibleName(modelData)
            onClicked: {
                if (modelData === "close")
                    buttons.closeRequested()
                else if (modelData === "minimize")
                    buttons.minimizeRequested()
                else
                    buttons.maximizeRequested()
            }
        }
    }
}

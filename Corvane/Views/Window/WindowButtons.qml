// A group of window buttons, left to right as the desktop lays them out (`controls`), centred in
// the title band by the window.
pragma ComponentBehavior: Bound
import QtQuick
import Corvane

Row {
    id: buttons

    property list<windowButton> controls
    property bool windowActive: true
    property bool maximized: false

    signal closeRequested()
    signal minimizeRequested()
    signal maximizeRequested()

    function accessibleName(kind: int): string {
        if (kind === WindowButtonKind.Close)
            return L10n.string("window.close")
        if (kind === WindowButtonKind.Minimize)
            return L10n.string("window.minimize")
        return L10n.string(buttons.maximized ? "window.restore" : "window.maximize")
    }

    spacing: WindowControls.buttonSpacing

    Repeater {
        model: buttons.controls

        delegate: WindowButton {
            required property windowButton modelData

            objectName: modelData.name + "Button"
            kind: modelData.kind
            maximized: buttons.maximized
            active: buttons.windowActive
            accessibleName: buttons.accessibleName(modelData.kind)
            onClicked: {
                if (modelData.kind === WindowButtonKind.Close)
                    buttons.closeRequested()
                else if (modelData.kind === WindowButtonKind.Minimize)
                    buttons.minimizeRequested()
                else
                    buttons.maximizeRequested()
            }
        }
    }
}

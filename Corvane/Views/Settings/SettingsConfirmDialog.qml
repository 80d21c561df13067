// A confirmation over the window while `shown`: its title, its message and its buttons
// ({title, kind, role}), trailing-aligned and wrapping when they do not fit. A button emits
// `chosen(role)`; Escape counts as `cancelRole`. The owner clears `shown`. It is a dialog named by
// its title that holds the keyboard focus (on its first button) while open and gives it back when
// it closes.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Corvane

CVDialog {
    id: dialog

    property var buttons: []
    property string cancelRole: "cancel"
    property bool shown: false

    signal chosen(string role)

    parent: T.Overlay.overlay
    preferredWidth: 420
    outlineWidth: CVTheme.increasedContrast ? CVTheme.lineRegular : CVTheme.hairline
    body.spacing: CVTheme.spacingMedium
    body.buttonSpacing: CVTheme.spacingStandard
    body.titleLabel.objectName: "dialogTitle"
    first: buttonRepeater.count > 0 ? buttonRepeater.itemAt(0) : null
    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dialog.chosen(dialog.cancelRole)

    actions: Repeater {
        id: buttonRepeater
        model: dialog.buttons
        delegate: CVButton {
            id: choice
            required property var modelData
            objectName: "dialog." + choice.modelData.role
            title: choice.modelData.title
            kind: choice.modelData.kind
            onClicked: dialog.chosen(choice.modelData.role)
        }
    }
}

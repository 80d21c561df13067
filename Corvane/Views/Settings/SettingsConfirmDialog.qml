// A confirmation over the window while `shown`: its title, its message and its buttons
// ({title, kind, role}), trailing-aligned and wrapping when they do not fit. A button emits
// `chosen(role)`; Escape counts as `cancelRole`. The owner clears `shown`. It is a dialog named by
// its title that holds the keyboard focus (on its first button) while open and gives it back when
// it closes.
import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as T
import Corvane

Controls.Popup {
    id: dialog

    property string title
    property string message
    property var buttons: []
    property string cancelRole: "cancel"
    property bool shown: false

    signal chosen(string role)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 2 * CVTheme.paddingPage)
    modal: true
    focus: true
    padding: CVTheme.paddingPage
    closePolicy: Controls.Popup.CloseOnEscape
    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dialog.chosen(dialog.cancelRole)

    background: Rectangle {
        radius: CVTheme.radiusCard
        color: CVTheme.surface
        border.width: CVTheme.increasedContrast ? 1 : 0.5
        border.color: CVTheme.border
    }

    contentItem: Column {
        spacing: CVTheme.spacingCompact + 4
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Accessible.description: dialog.message

        Text {
            objectName: "dialogTitle"
            width: dialog.availableWidth
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Text {
            width: dialog.availableWidth
            visible: dialog.message !== ""
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.secondary
        }

        Flow {
            width: dialog.availableWidth
            layoutDirection: Qt.RightToLeft
            spacing: 8
            Repeater {
                id: buttonRepeater
                model: dialog.buttons
                delegate: CVButton {
                    required property var modelData
                    objectName: "dialog." + modelData.role
                    title: modelData.title
                    kind: modelData.kind
                    onClicked: dialog.chosen(modelData.role)
                }
            }
        }

        CVSheetFocus {
            popup: dialog
            first: buttonRepeater.count > 0 ? buttonRepeater.itemAt(0) : null
        }
    }
}

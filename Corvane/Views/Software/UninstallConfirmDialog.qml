// A question laid over an uninstall sheet: the title, the message, the destructive action and
// Cancel. Return takes the action, Escape cancels; it only reports the answer.
import QtQuick
import Corvane

Rectangle {
    id: dialog

    property string title
    property string message
    property string actionTitle
    signal accepted()
    signal rejected()

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.28)
    radius: CVTheme.radiusSheet
    onVisibleChanged: if (visible) dialog.forceActiveFocus()
    Keys.onEscapePressed: dialog.rejected()
    Keys.onReturnPressed: dialog.accepted()
    Keys.onEnterPressed: dialog.accepted()
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title

    // Clicks outside the card do nothing.
    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        anchors.centerIn: parent
        // Wide enough for its buttons when a long action title needs it.
        width: Math.min(Math.max(380, buttons.implicitWidth + 2 * CVTheme.paddingPage),
                        parent.width - 48)
        height: column.implicitHeight + 2 * CVTheme.paddingPage
        radius: CVTheme.radiusCard
        color: CVTheme.surface
        border.width: 0.5
        border.color: CVTheme.border

        Column {
            id: column
            x: CVTheme.paddingPage
            y: CVTheme.paddingPage
            width: parent.width - 2 * CVTheme.paddingPage
            spacing: CVTheme.spacingStandard
            Text {
                objectName: "dialogTitle"
                width: parent.width
                text: dialog.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: CVTheme.label
            }
            Text {
                objectName: "dialogMessage"
                width: parent.width
                visible: text !== ""
                text: dialog.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.secondary
            }
            Row {
                id: buttons
                anchors.right: parent.right
                spacing: CVTheme.spacingCompact
                CVButton {
                    objectName: "dialogCancel"
                    title: L10n.string("common.cancel")
                    onClicked: dialog.rejected()
                }
                CVButton {
                    objectName: "dialogAction"
                    kind: CVButton.Destructive
                    title: dialog.actionTitle
                    onClicked: dialog.accepted()
                }
            }
        }
    }
}

// A question laid over an uninstall sheet: the title, the message, the destructive action and
// Cancel. It opens with the action focused, so Return takes it; Escape cancels; Tab stays between
// its two buttons. It only reports the answer.
import QtQuick
import Corvane

Rectangle {
    id: dialog

    property string title
    property string message
    property string actionTitle
    // What a screen reader calls the action when its title alone does not say what it removes.
    property string actionName: actionTitle
    signal accepted()
    signal rejected()

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.28)
    radius: CVTheme.radiusSheet
    onVisibleChanged: if (visible) actionButton.forceActiveFocus(Qt.TabFocusReason)
    Keys.onEscapePressed: dialog.rejected()
    Keys.onReturnPressed: dialog.accepted()
    Keys.onEnterPressed: dialog.accepted()
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title
    Accessible.description: message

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
        border.width: CVTheme.hairline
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
                font.pixelSize: CVTheme.fontTitle3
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
                    id: cancelButton
                    objectName: "dialogCancel"
                    title: L10n.string("common.cancel")
                    onClicked: dialog.rejected()
                    KeyNavigation.tab: actionButton
                    KeyNavigation.backtab: actionButton
                }
                CVButton {
                    id: actionButton
                    objectName: "dialogAction"
                    kind: CVButton.Destructive
                    title: dialog.actionTitle
                    Accessible.name: dialog.actionName
                    onClicked: dialog.accepted()
                    KeyNavigation.tab: cancelButton
                    KeyNavigation.backtab: cancelButton
                }
            }
        }
    }
}

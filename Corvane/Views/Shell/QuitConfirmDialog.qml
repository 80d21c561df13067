// The question before the assistant's quit of an application (and other confirmations), modal to
// the window: the message, the explanation, the confirming button first (in `confirmKind`) and
// the cancel button. It answers once; Escape or a click outside cancels. It is a dialog named by
// its message that holds the keyboard focus (on the confirming button) while open and gives it
// back when it closes.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Controls.Popup {
    id: dialog

    property string message: ""
    property string informativeText: ""
    property string quitTitle: ""
    property string cancelTitle: ""
    property bool answered: false
    property int confirmKind: CVButton.Prominent

    // Emitted once per question, true for the quit button.
    signal answer(bool confirmed)

    function ask(message, informativeText, quitTitle, cancelTitle) {
        dialog.message = message
        dialog.informativeText = informativeText
        dialog.quitTitle = quitTitle
        dialog.cancelTitle = cancelTitle
        dialog.answered = false
        dialog.open()
    }

    function reply(confirmed) {
        if (dialog.answered)
            return
        dialog.answered = true
        dialog.close()
        dialog.answer(confirmed)
    }

    anchors.centerIn: parent
    width: Math.min(400, parent ? parent.width - 2 * CVTheme.paddingPage : 400)
    modal: true
    focus: true
    padding: CVTheme.paddingPage
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    onClosed: reply(false)

    background: Rectangle {
        radius: CVTheme.radiusCard
        color: CVTheme.surface
        border.width: 0.5
        border.color: CVTheme.border
    }

    contentItem: Column {
        spacing: CVTheme.spacingCompact
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.message
        Accessible.description: dialog.informativeText

        Text {
            objectName: "quitMessage"
            width: parent.width
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Text {
            objectName: "quitInformativeText"
            width: parent.width
            text: dialog.informativeText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCallout
            font.weight: CVTheme.weightCallout
            color: CVTheme.secondary
        }

        Row {
            anchors.right: parent.right
            spacing: CVTheme.spacingCompact
            layoutDirection: Qt.RightToLeft

            CVButton {
                id: quitButton
                objectName: "quitConfirm"
                kind: dialog.confirmKind
                title: dialog.quitTitle
                onClicked: dialog.reply(true)
                Keys.onReturnPressed: dialog.reply(true)
                Keys.onEnterPressed: dialog.reply(true)
            }

            CVButton {
                objectName: "quitCancel"
                title: dialog.cancelTitle
                onClicked: dialog.reply(false)
            }
        }

        CVSheetFocus {
            popup: dialog
            first: quitButton
        }
    }
}

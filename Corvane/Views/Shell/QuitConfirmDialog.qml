// The question before the assistant's quit of an application (and other confirmations), modal to
// the window: the message, the explanation, the confirming button first (in `confirmKind`) and
// the cancel button. It answers once; Escape or a click outside cancels. It is a dialog named by
// its message that holds the keyboard focus (on the confirming button) while open and gives it
// back when it closes.
import QtQuick
import Corvane

CVDialog {
    id: dialog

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

    // The question is the dialog's title; its explanation, the message.
    title: dialog.message
    body.message: dialog.informativeText
    body.titleLabel.objectName: "quitMessage"
    body.messageLabel.objectName: "quitInformativeText"
    preferredWidth: 400
    closesOnPressOutside: true
    first: quitButton
    onClosed: reply(false)

    actions: [
        CVButton {
            id: quitButton
            objectName: "quitConfirm"
            kind: dialog.confirmKind
            title: dialog.quitTitle
            onClicked: dialog.reply(true)
        },
        CVButton {
            objectName: "quitCancel"
            title: dialog.cancelTitle
            onClicked: dialog.reply(false)
        }
    ]
}

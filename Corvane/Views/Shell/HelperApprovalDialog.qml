// A question of the privileged helper's registration (enable the helper, or confirm its approval)
// as a window of its own, modal for the whole application so it lies over the main window and
// its sheets: the title, the message, the action button first and the cancel button. It answers
// once; Escape (wherever focus is) or closing the window cancels. Assistive technologies meet a
// dialog named by its title and described by its message, with focus on the action button.
import QtQuick
import QtQuick.Window
import Corvane

Window {
    id: dialog

    property string message: ""
    property string informativeText: ""
    property string actionTitle: ""
    property string cancelTitle: ""
    property bool answered: false

    // Emitted once, true for the action button.
    signal answer(bool confirmed)

    function reply(confirmed) {
        if (dialog.answered)
            return
        dialog.answered = true
        dialog.close()
        dialog.answer(confirmed)
    }

    title: dialog.message
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    color: CVTheme.surface
    width: 420
    height: content.implicitHeight + 2 * CVTheme.paddingPage
    minimumWidth: 420
    maximumWidth: 420
    minimumHeight: height
    maximumHeight: height
    onClosing: dialog.reply(false)

    Shortcut {
        sequence: "Escape"
        onActivated: dialog.reply(false)
    }

    CVDialogContent {
        id: content

        x: CVTheme.paddingPage
        y: CVTheme.paddingPage
        width: dialog.width - 2 * CVTheme.paddingPage
        lineWidth: width
        title: dialog.message
        message: dialog.informativeText
        messageLineHeight: 1.15
        titleLabel.objectName: "helperDialogMessage"
        messageLabel.objectName: "helperDialogInformativeText"

        // A little more room above the buttons than between the lines.
        Item {
            width: parent.width
            height: CVTheme.spacingCompact
        }

        buttons: [
            CVButton {
                id: actionButton
                objectName: "helperDialogAction"
                kind: CVButton.Prominent
                title: dialog.actionTitle
                focus: true
                onClicked: dialog.reply(true)
            },
            CVButton {
                objectName: "helperDialogCancel"
                title: dialog.cancelTitle
                onClicked: dialog.reply(false)
            }
        ]
    }
}

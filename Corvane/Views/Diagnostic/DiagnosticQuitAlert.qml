// The outcome of a quit, until the user dismisses it: a dialog named by its title that holds the
// keyboard focus (on its button) while open and gives it back when it closes; Escape closes it.
// However it closes, the model's message is cleared.
import QtQuick
import Corvane

CVDialog {
    id: alert

    property DiagnosticPageModel model: null

    preferredWidth: 360
    title: L10n.string("diag.quit_process")
    message: alert.model ? alert.model.quitMessage : ""
    body.titleLabel.objectName: "quitAlertTitle"
    body.messageLabel.objectName: "quitAlertMessage"
    first: okButton
    onClosed: if (alert.model) alert.model.dismissQuitMessage()

    actions: CVButton {
        id: okButton
        objectName: "quitAlertOK"
        kind: CVButton.Prominent
        title: L10n.string("common.ok")
        onClicked: alert.close()
    }
}

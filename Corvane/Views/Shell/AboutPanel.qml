// The About panel: the product's name and version, a dialog named by its title that holds the
// keyboard focus (on its button) while open and gives it back when it closes; Escape or a click
// outside closes it.
import QtQuick
import Corvane

CVDialog {
    id: panel

    closesOnPressOutside: true
    first: okButton
    body.Accessible.name: L10n.string("menu.about")
    body.Accessible.description: version.text

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Corvane"
        textFormat: Text.PlainText
        font.pixelSize: 20 // the product's name, between the title styles
        font.weight: Font.DemiBold
        color: CVTheme.label
    }

    Text {
        id: version
        anchors.horizontalCenter: parent.horizontalCenter
        text: L10n.format("about.version", [Qt.application.version])
        textFormat: Text.PlainText
        font.pixelSize: CVTheme.fontCallout
        font.weight: CVTheme.weightCallout
        color: CVTheme.secondary
    }

    CVButton {
        id: okButton
        objectName: "aboutOK"
        anchors.horizontalCenter: parent.horizontalCenter
        kind: CVButton.Prominent
        title: L10n.string("common.ok")
        onClicked: panel.close()
    }
}

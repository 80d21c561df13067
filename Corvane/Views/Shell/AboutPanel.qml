// The About panel: the product's name and version, a dialog named by its title that holds the
// keyboard focus (on its button) while open and gives it back when it closes; Escape closes it.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Controls.Popup {
    id: panel

    anchors.centerIn: parent
    modal: true
    focus: true
    padding: CVTheme.paddingPage
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside

    background: Rectangle {
        radius: CVTheme.radiusCard
        color: CVTheme.surface
        border.width: 0.5
        border.color: CVTheme.border
    }

    contentItem: Column {
        spacing: CVTheme.spacingCompact
        Accessible.role: Accessible.Dialog
        Accessible.name: L10n.string("menu.about")
        Accessible.description: version.text

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Corvane"
            textFormat: Text.PlainText
            font.pixelSize: 20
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

        CVSheetFocus {
            popup: panel
            first: okButton
        }
    }
}

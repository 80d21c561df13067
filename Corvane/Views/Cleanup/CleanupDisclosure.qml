// A section of the cleanup page that the user opens and closes: a chevron and a title that toggle
// it, and the content below while it is open. It starts closed.
import QtQuick
import Corvane

Column {
    id: disclosure

    property string title
    property bool open: false
    property int titleWeight: Font.Normal
    default property alias content: body.data

    spacing: CVTheme.spacingTight

    Row {
        objectName: "disclosureTitle"
        spacing: CVTheme.spacingCompact
        CVSymbol {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            symbol: disclosure.open ? "chevron.down" : "chevron.right"
            // The disclosure's chevron.
            size: 9
            weight: Font.DemiBold
            color: CVTheme.secondary
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: disclosure.title
            font.pixelSize: CVTheme.fontCallout
            font.weight: disclosure.titleWeight
            color: CVTheme.label
        }
        TapHandler { onTapped: disclosure.open = !disclosure.open }
    }
    Column {
        id: body
        visible: disclosure.open
        leftPadding: CVTheme.spacingLoose
        // The content's rows, close together.
        spacing: 3
    }
}

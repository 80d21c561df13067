// A section of the cleanup page that the user opens and closes: a chevron and a title that toggle
// it (by pointer or keyboard), and the content below while it is open. It starts closed.
import QtQuick
import Corvane

Column {
    id: disclosure

    property string title
    property bool open: false
    property int titleWeight: Font.Normal
    default property alias content: body.data

    spacing: CVTheme.spacingTight

    CVDisclosureButton {
        objectName: "disclosureTitle"
        title: disclosure.title
        expanded: disclosure.open
        onToggled: open => disclosure.open = open

        Row {
            spacing: CVTheme.spacingCompact
            CVSymbol {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                symbol: disclosure.open ? "chevron.down" : "chevron.right"
                // The disclosure's chevron.
                size: 9
                weight: Font.DemiBold
                color: CVTheme.secondary
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: disclosure.title
                font.pixelSize: CVTheme.fontCallout
                font.weight: disclosure.titleWeight
                color: CVTheme.label
                Accessible.ignored: true
            }
        }
    }
    Column {
        id: body
        visible: disclosure.open
        leftPadding: CVTheme.spacingLoose
        // The content's rows, close together.
        spacing: CVTheme.spacingNarrow
    }
}

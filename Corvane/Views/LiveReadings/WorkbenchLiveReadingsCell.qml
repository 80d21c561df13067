// One cell of the live readings strip: in the full form a symbol beside the title and the value,
// in the compact form the texts alone with less padding and a smaller value. The value shrinks to
// 70 % of its size before it is cut short. One static text for screen readers.
import QtQuick
import Corvane

Item {
    id: cell

    required property liveReading reading
    property bool compact: false

    readonly property real padding: compact ? CVTheme.spacingMedium : CVTheme.paddingRow
    // The reading's figure, larger than the body text styles and smaller than the titles.
    readonly property int valueSize: compact ? 16 : 20

    implicitHeight: 64
    Accessible.role: Accessible.StaticText
    Accessible.name: reading.accessibleLabel

    Row {
        x: cell.padding
        width: cell.width - 2 * cell.padding
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingMedium

        CVSymbol {
            id: symbol
            objectName: "readingSymbol"
            visible: !cell.compact
            anchors.verticalCenter: parent.verticalCenter
            symbol: cell.reading.symbol
            size: 22
            color: CVTheme.secondary
            Accessible.ignored: true
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (symbol.visible ? symbol.width + parent.spacing : 0)
            spacing: CVTheme.spacingNarrow

            Text {
                objectName: "readingTitle"
                width: parent.width
                text: cell.reading.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: CVTheme.fontSubheadline
                color: CVTheme.secondary
                Accessible.ignored: true
            }

            Text {
                objectName: "readingValue"
                width: parent.width
                text: cell.reading.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                font.pixelSize: cell.valueSize
                minimumPixelSize: Math.ceil(cell.valueSize * 0.7)
                font.weight: Font.DemiBold
                color: CVTheme.label
                Accessible.ignored: true
            }
        }
    }
}

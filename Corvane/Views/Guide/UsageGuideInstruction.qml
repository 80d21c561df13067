// An instruction row of the guide: a symbol beside a title and its detail.
import QtQuick
import Corvane

Item {
    id: row

    property string symbol
    property string title
    property string detail

    implicitHeight: Math.max(22, texts.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ", " + detail

    Item {
        width: 25
        height: 22
        CVSymbol {
            anchors.centerIn: parent
            symbol: row.symbol
            size: 19
            color: CVTheme.secondary
            Accessible.ignored: true
        }
    }

    Column {
        id: texts
        x: 25 + 12
        width: parent.width - x
        spacing: 5
        Text {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontHeadline
            font.weight: CVTheme.weightHeadline
            color: CVTheme.label
            Accessible.ignored: true
        }
        Text {
            width: parent.width
            text: row.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontBody
            font.weight: CVTheme.weightBody
            color: CVTheme.secondary
            Accessible.ignored: true
        }
    }
}

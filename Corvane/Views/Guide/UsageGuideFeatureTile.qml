// A feature tile of the guide's first page: a symbol beside a title and its detail, on a tile.
import QtQuick
import Corvane

Rectangle {
    id: tile

    property string symbol
    property string title
    property string detail

    implicitHeight: Math.max(78, texts.implicitHeight + 28)
    radius: CVTheme.radiusCard
    color: CVTheme.content
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ", " + detail

    CVSymbol {
        x: 14 + (28 - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        symbol: tile.symbol
        size: 21
        color: CVTheme.secondary
        Accessible.ignored: true
    }

    Column {
        id: texts
        x: 14 + 28 + 12
        width: parent.width - x - 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Text {
            width: parent.width
            text: tile.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontHeadline
            font.weight: CVTheme.weightHeadline
            color: CVTheme.label
            Accessible.ignored: true
        }
        Text {
            width: parent.width
            text: tile.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontBody
            font.weight: CVTheme.weightBody
            color: CVTheme.secondary
            Accessible.ignored: true
        }
    }
}

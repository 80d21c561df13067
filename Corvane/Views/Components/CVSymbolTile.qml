// A symbol centred on a neutral rounded tile: the shared drawing of CVGroupIcon and of the symbol
// kind of CVEntityLeading. `symbolScale` is the symbol's font size as a share of the side.
import QtQuick
import Corvane

Item {
    id: tile

    property string symbol
    property color tint: CVTheme.accent
    property real size: 20
    property real cornerRadius: 6
    property real symbolScale: 0.42

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.centerIn: parent
        width: tile.size
        height: tile.size
        radius: tile.cornerRadius
        color: CVTheme.surfaceInset
    }

    CVSymbol {
        objectName: "tileSymbol"
        anchors.centerIn: parent
        symbol: tile.symbol
        color: tile.tint
        size: tile.size * tile.symbolScale
        weight: Font.DemiBold
    }
}

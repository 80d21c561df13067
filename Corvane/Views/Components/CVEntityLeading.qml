// The leading icon of a row that stands for an application or an item, `size` points square:
// with `kind` AppIcon the image `appIcon`, stretched to the square and cut to corners of radius 6;
// with `kind` Symbol the symbol `symbol` in `tint` at 0.42 of the side on a neutral tile.
import QtQuick
import Corvane

Item {
    id: leading

    enum Kind { AppIcon, Symbol }

    property int kind: CVEntityLeading.Symbol
    property url appIcon
    property string symbol
    property color tint: CVTheme.accent
    property real size: 20

    implicitWidth: size
    implicitHeight: size

    // Drawn on a canvas so the rounded cut works with every scene graph backend.
    Canvas {
        id: picture
        objectName: "appIcon"
        anchors.centerIn: parent
        width: leading.size
        height: leading.size
        visible: leading.kind === CVEntityLeading.AppIcon

        onPaint: {
            const context = getContext("2d")
            context.reset()
            if (!isImageLoaded(leading.appIcon))
                return
            context.beginPath()
            context.roundedRect(0, 0, width, height, 6, 6)
            context.clip()
            context.drawImage(leading.appIcon, 0, 0, width, height)
        }
        onImageLoaded: requestPaint()
        onWidthChanged: requestPaint()

        Connections {
            target: leading
            function onAppIconChanged() { picture.load() }
        }
        Component.onCompleted: load()

        function load() {
            if (String(leading.appIcon) === "")
                return
            if (isImageLoaded(leading.appIcon))
                requestPaint()
            else
                loadImage(leading.appIcon)
        }
    }

    CVSymbolTile {
        objectName: "symbolTile"
        anchors.centerIn: parent
        visible: leading.kind === CVEntityLeading.Symbol
        symbol: leading.symbol
        tint: leading.tint
        size: leading.size
        cornerRadius: CVTheme.radiusChip
        symbolScale: 0.42
    }
}

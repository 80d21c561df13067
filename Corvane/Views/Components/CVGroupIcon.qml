// The leading icon of a group or category row: the symbol `systemName` in `tint`, semibold, at
// half the tile's side, on a `surfaceInset` tile of `size` with corners of radius 5.
import QtQuick
import Corvane

CVSymbolTile {
    id: icon

    property alias systemName: icon.symbol

    cornerRadius: 5  // between the small corner and the chip's, as the group tiles are drawn
    symbolScale: 0.5
}

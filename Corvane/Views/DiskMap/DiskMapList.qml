// The list mode: the current folder's children up to the display limit, each with its swatch,
// name, size and reveal button; the unaccounted space; the empty note; and "more". A row's name
// takes the keyboard: Return opens a folder or selects a file, Space previews, Up and Down move
// between rows; the rows made anew for a selection keep the focus on the same row.
import QtQuick
import Corvane

Rectangle {
    id: list

    required property DiskMapPageModel model

    function focusFirstRow() { view.focusName("") }

    radius: CVTheme.radiusSheet
    color: CVTheme.surface
    border.width: CVTheme.hairline
    border.color: CVTheme.subtleBorder
    clip: true

    DiskMapListView {
        id: view
        anchors.fill: parent
        anchors.margins: CVTheme.spacingStandard
        pageModel: list.model
        footer: DiskMapListFooter {}
    }
}

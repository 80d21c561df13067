// The rounded, outlined, shadowed container of a group of rows, stacked without spacing. The
// group takes the width it is given and its rows' height; rows size themselves to its width
// (`width: parent.width`). Nothing paints outside the
// rounded corners: the group clips its rows to its bounds, and row hover highlights
// (CVRowHover) clip themselves to its rounded shape.
import QtQuick
import Corvane

Item {
    id: group

    required property real cornerRadius
    property bool increasedContrast: CVTheme.increasedContrast
    // Marks the group for the row highlights inside it.
    readonly property bool isGroupedList: true
    readonly property alias surface: surface

    default property alias rows: column.data

    implicitHeight: column.implicitHeight

    CVRaisedSurface {
        id: surface
        anchors.fill: parent
        cornerRadius: group.cornerRadius
        increasedContrast: group.increasedContrast
        contentArea.clip: true

        Column {
            id: column
            width: parent.width
            spacing: 0
        }
    }
}

// Two columns side by side, `spacing` apart, sharing the width equally. Each column's content is
// made as wide as its column; both column frames take the height of the taller content, with the
// content at the top leading corner. `leftContent` and `rightContent` are components, made when
// the split is (Item's own `left` and `right` are anchor lines).
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Item {
    id: split

    property real spacing: 0
    property Component leftContent
    property Component rightContent

    readonly property real columnWidth: Math.max(0, (width - spacing) / 2)
    readonly property real columnHeight: Math.max(leftColumn.contentHeight,
                                                  rightColumn.contentHeight)

    implicitWidth: Math.max(leftColumn.contentImplicitWidth, rightColumn.contentImplicitWidth) * 2
                   + spacing
    implicitHeight: columnHeight

    component SplitColumn: Item {
        id: frame

        property alias sourceComponent: loader.sourceComponent
        readonly property real contentHeight: loader.item ? (loader.item as Item).height : 0
        readonly property real contentImplicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0

        width: split.columnWidth
        height: split.columnHeight

        Loader {
            id: loader
            onLoaded: item.width = Qt.binding(() => frame.width)
        }
    }

    SplitColumn {
        id: leftColumn
        objectName: "leftColumn"
        sourceComponent: split.leftContent
    }

    SplitColumn {
        id: rightColumn
        objectName: "rightColumn"
        x: split.columnWidth + split.spacing
        sourceComponent: split.rightContent
    }
}

// Two columns side by side, `spacing` apart, sharing the width equally. Each column's content is
// made as wide as its column; both column frames take the height of the taller content, with the
// content at the top leading corner. `leftContent` and `rightContent` are the two items, declared in
// place by the caller (Item's own `left` and `right` are anchor lines).
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Item {
    id: split

    property real spacing: 0
    property Item leftContent
    property Item rightContent

    readonly property real columnWidth: Math.max(0, (width - spacing) / 2)
    readonly property real columnHeight: Math.max(leftColumn.contentHeight,
                                                  rightColumn.contentHeight)

    implicitWidth: Math.max(leftColumn.contentImplicitWidth, rightColumn.contentImplicitWidth) * 2
                   + spacing
    implicitHeight: columnHeight

    component SplitColumn: Item {
        id: frame

        property Item content
        readonly property real contentHeight: content ? content.height : 0
        readonly property real contentImplicitWidth: content ? content.implicitWidth : 0

        function place() {
            if (!frame.content)
                return
            frame.content.parent = frame
            frame.content.width = Qt.binding(() => frame.width)
        }

        width: split.columnWidth
        height: split.columnHeight
        onContentChanged: frame.place()
        Component.onCompleted: frame.place()
    }

    SplitColumn {
        id: leftColumn
        objectName: "leftColumn"
        content: split.leftContent
    }

    SplitColumn {
        id: rightColumn
        objectName: "rightColumn"
        x: split.columnWidth + split.spacing
        content: split.rightContent
    }
}

// The padding and optional bottom separator of one list row: the content padded by
// `horizontalPadding` on the sides and `verticalPadding` above and below, then, when
// `showSeparator` is set, a hairline starting `separatorLeading` points in. Content items size
// themselves (for example `width: parent.width`).
import QtQuick
import Corvane

Item {
    id: chrome

    property bool showSeparator: false
    property real separatorLeading: 0
    property real horizontalPadding: 0
    property real verticalPadding: 0
    default property alias content: contentArea.data

    implicitWidth: CVLayout.widestImplicitWidth(contentArea.children) + 2 * horizontalPadding
    implicitHeight: contentArea.height + 2 * verticalPadding + (showSeparator ? separator.height : 0)

    Item {
        id: contentArea
        x: chrome.horizontalPadding
        y: chrome.verticalPadding
        width: chrome.width - 2 * chrome.horizontalPadding
        height: childrenRect.height
    }

    CVRowSeparator {
        id: separator
        objectName: "rowSeparator"
        visible: chrome.showSeparator
        y: contentArea.height + 2 * chrome.verticalPadding
        width: chrome.width
        leading: chrome.separatorLeading
    }
}

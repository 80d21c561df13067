// The title line above a group: the title, and at the trailing end the optional `meta` text (a
// count, a total). `meta` undefined or null shows nothing there; an empty text still adds its
// (empty) text.
import QtQuick
import Corvane

Item {
    id: section

    property string title
    property var meta: undefined

    readonly property bool hasMeta: meta !== undefined && meta !== null

    implicitWidth: titleText.implicitWidth + CVTheme.spacingStandard
                   + (hasMeta ? metaText.implicitWidth + CVTheme.spacingStandard : 0)
    implicitHeight: Math.max(titleText.implicitHeight, hasMeta ? metaText.implicitHeight : 0)

    Text {
        id: titleText
        objectName: "sectionTitle"
        anchors.left: parent.left
        anchors.right: section.hasMeta ? metaText.left : parent.right
        anchors.rightMargin: section.hasMeta ? CVTheme.spacingStandard : 0
        anchors.verticalCenter: parent.verticalCenter
        text: section.title
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: CVTheme.fontTitle3
        font.weight: Font.DemiBold
        color: CVTheme.label
    }

    Text {
        id: metaText
        objectName: "sectionMeta"
        visible: section.hasMeta
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: section.hasMeta ? String(section.meta) : ""
        textFormat: Text.PlainText
        font.pixelSize: CVTheme.fontSubheadline
        font.weight: CVTheme.weightSubheadline
        color: CVTheme.tertiary
    }
}

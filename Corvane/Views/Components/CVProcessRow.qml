// One line of a process list: the name taking the remaining width (truncated when long), the
// optional `detail` (an empty text shows none), and the `value` in a column of at least 56
// points at the trailing end; 3 points above and below.
import QtQuick
import Corvane

Item {
    id: row

    property string name
    property string detail
    property string value

    readonly property bool hasDetail: detail !== ""

    implicitWidth: nameText.implicitWidth + (hasDetail ? CVTheme.spacingStandard + detailText.implicitWidth : 0)
                   + CVTheme.spacingStandard
                   + valueText.width
    implicitHeight: Math.max(nameText.implicitHeight, valueText.implicitHeight) + CVTheme.spacingCompact

    Text {
        id: nameText
        objectName: "processName"
        anchors.left: parent.left
        anchors.right: row.hasDetail ? detailText.left : valueText.left
        anchors.rightMargin: CVTheme.spacingStandard
        anchors.verticalCenter: parent.verticalCenter
        text: row.name
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pointSize: CVSupport.pointSize(12.5)
        font.weight: Font.Medium
        color: CVTheme.label
    }

    Text {
        id: detailText
        objectName: "processDetail"
        visible: row.hasDetail
        anchors.right: valueText.left
        anchors.rightMargin: CVTheme.spacingStandard
        anchors.verticalCenter: parent.verticalCenter
        text: row.detail
        textFormat: Text.PlainText
        maximumLineCount: 1
        font.pixelSize: CVTheme.fontSubheadline
        font.weight: CVTheme.weightSubheadline
        color: CVTheme.tertiary
    }

    Text {
        id: valueText
        objectName: "processValue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(56, implicitWidth)
        text: row.value
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        maximumLineCount: 1
        font.pointSize: CVSupport.pointSize(12.5)
        font.weight: Font.Medium
        color: CVTheme.secondary
    }
}

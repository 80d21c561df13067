// One label/value line of a monitor pane: the label in 12 points `secondary` at the leading edge
// and the value at the trailing edge, semibold unless `plainValue`, on at most `valueLines`
// lines aligned to the trailing edge.
import QtQuick
import Corvane

Item {
    id: row

    property string label
    property string value
    property bool plainValue: false
    property int valueLines: 1

    implicitWidth: labelText.implicitWidth + 8 + valueText.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, valueText.height)

    Text {
        id: labelText
        objectName: "rowLabel"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, row.width / 2)
        text: row.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: CVTheme.fontCallout
        color: CVTheme.secondary
    }

    Text {
        id: valueText
        objectName: "rowValue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, row.width - labelText.width - 8)
        text: row.value
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        wrapMode: row.valueLines > 1 ? Text.WrapAnywhere : Text.NoWrap
        maximumLineCount: row.valueLines
        elide: Text.ElideRight
        font.pixelSize: CVTheme.fontCallout
        font.weight: row.plainValue ? Font.Normal : Font.DemiBold
        color: CVTheme.label
    }
}

// A titled card of settings rows; an empty title draws no heading and leaves no space for one.
// Rows go straight into it, one under the other.
import QtQuick
import Corvane

Column {
    id: group

    property string title
    default property alias rows: body.children

    width: parent ? parent.width : implicitWidth
    spacing: CVTheme.spacingStandard

    Text {
        visible: group.title !== ""
        x: 4
        text: group.title
        textFormat: Text.PlainText
        font.pixelSize: CVTheme.fontBody
        font.weight: Font.DemiBold
        color: CVTheme.secondary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    CVCard {
        width: parent.width
        padding: 0

        Column {
            id: body
            width: parent.width
        }
    }
}

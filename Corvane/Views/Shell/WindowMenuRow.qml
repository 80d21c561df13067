// One command of the window menu: its title, and its shortcut at the trailing end. A separator
// line stands above it where the command table puts one.
import QtQuick
import Corvane

Column {
    id: row

    // {id, title, shortcut, enabled, separatorBefore}
    property var command
    property bool highlighted: false
    readonly property bool lit: highlighted && command.enabled

    signal chosen(string id)
    signal pointedAt(string id)

    objectName: "menuRow_" + command.id

    Item {
        visible: row.command.separatorBefore
        width: row.width
        height: 9
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            width: parent.width - 16
            height: 0.5
            color: CVTheme.separator
        }
    }

    Rectangle {
        id: body
        width: row.width
        height: 24
        radius: CVTheme.radiusSmall
        color: row.lit ? CVTheme.accent : "transparent"
        opacity: row.command.enabled ? 1 : 0.4

        objectName: "menuRowBody"
        Accessible.role: Accessible.MenuItem
        Accessible.name: row.command.title
        Accessible.onPressAction: {
            if (row.command.enabled)
                row.chosen(row.command.id)
        }

        Text {
            anchors.left: parent.left
            anchors.leftMargin: CVTheme.spacingStandard
            anchors.verticalCenter: parent.verticalCenter
            text: row.command.title
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            font.weight: CVTheme.weightBody
            color: row.lit ? "white" : CVTheme.label
        }

        Text {
            anchors.right: parent.right
            anchors.rightMargin: CVTheme.spacingStandard
            anchors.verticalCenter: parent.verticalCenter
            text: row.command.shortcut
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCallout
            font.weight: CVTheme.weightCallout
            color: row.lit ? "white" : CVTheme.secondary
        }

        HoverHandler {
            onHoveredChanged: {
                if (hovered && row.command.enabled)
                    row.pointedAt(row.command.id)
            }
        }

        TapHandler {
            enabled: row.command.enabled
            onTapped: row.chosen(row.command.id)
        }
    }
}

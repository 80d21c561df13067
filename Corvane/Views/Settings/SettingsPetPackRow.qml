// An installed pet pack in the pet list: a select button (the pack's still idle frame, or a
// picture symbol when there is none, its name and, while it is in use, a check mark) and a delete
// button that asks before the pack goes. The select button reads as one choice of the pet list,
// checked while the pack is in use.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: row

    // {id, displayName, preview}
    required property petPackRow entry
    property bool active: false
    property bool showLine: false
    // The list's rounded corners on this row's top or bottom edge.
    property bool roundsTop: false
    property bool roundsBottom: false

    signal selectRequested()
    signal deleteRequested()

    width: parent ? parent.width : implicitWidth
    height: 40 + 2 * 8

    SettingsPetRowChrome {
        selected: row.active
        showLine: row.showLine
        roundsTop: row.roundsTop
        roundsBottom: row.roundsBottom
    }

    CVPlainButton {
        objectName: "petPackSelect"
        x: CVTheme.spacingRelaxed
        width: deleteButton.x - 10 - x
        height: parent.height
        title: row.entry.displayName
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: row.active
        onClicked: row.selectRequested()

        Rectangle {
            id: preview
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: CVTheme.radiusField
            color: CVTheme.surfaceInset

            Image {
                id: frame
                objectName: "petPackFrame"
                anchors.centerIn: parent
                width: 34
                height: 34
                source: row.entry.preview
                cache: false
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
                visible: status === Image.Ready && implicitWidth > 0
            }

            CVSymbol {
                objectName: "petPackNoFrame"
                anchors.centerIn: parent
                visible: !frame.visible
                symbol: "photo"
                size: 16
                color: CVTheme.secondary
            }
        }

        Text {
            anchors.left: preview.right
            anchors.leftMargin: CVTheme.spacingMedium
            anchors.right: mark.left
            anchors.rightMargin: CVTheme.spacingMedium
            anchors.verticalCenter: parent.verticalCenter
            text: row.entry.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontBody
            font.weight: Font.Medium
            color: CVTheme.label
        }

        CVSymbol {
            id: mark
            objectName: "petPackMark"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: row.active
            symbol: "checkmark.circle.fill"
            size: 15
            color: CVTheme.accent
        }
    }

    CVPlainButton {
        id: deleteButton
        objectName: "petPackDelete"
        anchors.right: parent.right
        anchors.rightMargin: CVTheme.spacingRelaxed
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        title: L10n.string("common.delete")
        help: title
        onClicked: row.deleteRequested()

        CVSymbol {
            anchors.centerIn: parent
            symbol: "trash"
            size: 12
            color: CVTheme.secondary
        }

        HoverHandler {
            id: deleteHover
        }

        Controls.ToolTip {
            visible: deleteHover.hovered
            delay: 600
            text: deleteButton.help
        }
    }
}

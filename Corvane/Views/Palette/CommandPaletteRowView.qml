// One row of the command palette's list: a section header, or a command with its symbol, title,
// optional subtitle and shortcut hint, highlighted when selected (accent) or hovered.
import QtQuick
import Corvane

Item {
    id: row

    required property string rowID
    required property int kind
    required property string title
    required property string subtitle
    required property string systemImage
    required property string shortcut
    required property bool selected
    // The id of the row under the pointer, shared by the rows of the list.
    property string hoveredID
    property bool reduceMotion: CVTheme.reduceMotion

    signal hoverChanged(string id, bool inside)
    signal activated(string id)

    readonly property bool isHeader: kind === CommandPaletteRowModel.Header
    readonly property bool hovered: !isHeader && hoveredID === rowID

    objectName: "paletteRow." + rowID
    implicitHeight: isHeader ? header.implicitHeight + 10 : content.implicitHeight + 14
    Accessible.role: isHeader ? Accessible.Heading : Accessible.Button
    Accessible.name: subtitle === "" ? title : title + ", " + subtitle
    Accessible.selected: selected

    Text {
        id: header
        visible: row.isHeader
        x: 12
        y: 8
        width: parent.width - 24
        text: row.title
        textFormat: Text.PlainText
        font.pixelSize: CVTheme.fontCaption2
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
        color: CVTheme.secondary
    }

    // The hover highlight eases in and out; the selection's is drawn over it at once.
    Rectangle {
        visible: !row.isHeader
        anchors.fill: parent
        radius: CVTheme.radiusControl
        color: CVTheme.rowHover
        opacity: row.hovered ? 1 : 0
        Behavior on opacity {
            enabled: !row.reduceMotion
            NumberAnimation { duration: 100; easing.type: Easing.OutQuad }
        }
    }

    Rectangle {
        objectName: "selectionHighlight"
        visible: !row.isHeader && row.selected
        anchors.fill: parent
        radius: CVTheme.radiusControl
        color: CVTheme.accent
    }

    Row {
        id: content
        visible: !row.isHeader
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 20
        spacing: 10

        Item {
            width: 22
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            CVSymbol {
                anchors.centerIn: parent
                symbol: row.systemImage
                size: CVTheme.fontCallout
                weight: Font.Medium
                color: row.selected ? "white" : CVTheme.secondary
                Accessible.ignored: true
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - 32 - (shortcutCap.visible ? shortcutCap.width + 18 : 8)
            spacing: 1

            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: CVTheme.fontCallout
                font.weight: row.selected ? Font.DemiBold : CVTheme.weightCallout
                color: row.selected ? "white" : CVTheme.label
            }

            Text {
                visible: row.subtitle !== ""
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: CVTheme.fontCaption2
                font.weight: CVTheme.weightCaption2
                color: row.selected ? Qt.rgba(1, 1, 1, 0.82) : CVTheme.secondary
            }
        }
    }

    CommandPaletteKeyCap {
        id: shortcutCap
        visible: !row.isHeader && row.shortcut !== ""
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: row.shortcut
        horizontalPadding: 6
        textColor: row.selected ? Qt.rgba(1, 1, 1, 0.92) : CVTheme.secondary
        color: row.selected ? Qt.rgba(1, 1, 1, 0.18) : CVTheme.surfaceInset
    }

    MouseArea {
        enabled: !row.isHeader
        anchors.fill: parent
        hoverEnabled: true
        onEntered: row.hoverChanged(row.rowID, true)
        onExited: row.hoverChanged(row.rowID, false)
        onClicked: row.activated(row.rowID)
    }
}

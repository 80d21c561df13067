// The floating strip over the canvas describing the hovered or selected item. Pinned (a selection
// without a hover) it takes clicks and offers reveal and close; otherwise pointer events pass
// through to the map. Given less than its texts need (a long name in a small window), the name
// and then the location give way, elided in the middle.
import QtQuick
import Corvane

Rectangle {
    id: strip

    required property DiskMapPageModel model
    required property diskMapHud values
    readonly property bool pinned: values.pinned
    // The widest the strip may be.
    property real maximumWidth: Infinity

    // What the name and the location share: the room left by the strip's other parts.
    readonly property real textRoom: maximumWidth - 28 - swatch.width - kindSymbol.width
                                     - sizeText.implicitWidth - dot.implicitWidth
                                     - (pinned ? revealButton.width + closeButton.width : 0)
                                     - content.spacing * (pinned ? 7 : 5)
    readonly property real locationNaturalWidth: Math.min(locationText.implicitWidth, 360)
    readonly property real titleWidth: Math.min(nameText.implicitWidth,
                                                Math.max(textRoom - locationNaturalWidth,
                                                         textRoom / 2, 0))

    objectName: "diskmap.hud"
    implicitWidth: content.implicitWidth + 28
    implicitHeight: content.implicitHeight + 15
    height: implicitHeight
    radius: height / 2
    color: Qt.rgba(0.12, 0.14, 0.17, 0.92)
    border.width: 0.75 // the floating strip's edge, between a hairline and a full line
    border.color: Qt.rgba(1, 1, 1, 0.18)
    enabled: pinned

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 9 // the swatch's width, so the texts line up with the list's

        Rectangle {
            id: swatch
            anchors.verticalCenter: parent.verticalCenter
            width: 9
            height: 9
            radius: 4.5 // half the swatch: a dot
            color: strip.values.swatch
        }
        CVSymbol {
            id: kindSymbol
            anchors.verticalCenter: parent.verticalCenter
            symbol: strip.values.symbol
            size: 11.5
            color: Qt.rgba(1, 1, 1, 0.9)
        }
        Text {
            id: nameText
            objectName: "diskmap.hud.title"
            anchors.verticalCenter: parent.verticalCenter
            width: strip.titleWidth
            text: strip.values.title
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: "white"
            font.pixelSize: CVTheme.fontCallout
            font.weight: Font.DemiBold
        }
        Text {
            id: sizeText
            anchors.verticalCenter: parent.verticalCenter
            text: strip.values.sizeText
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.92)
            font.pixelSize: CVTheme.fontCallout
            font.weight: Font.Medium
        }
        Text {
            id: dot
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "\u00b7"
            color: Qt.rgba(1, 1, 1, 0.45)
        }
        Text {
            id: locationText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(strip.locationNaturalWidth,
                            Math.max(0, strip.textRoom - nameText.width))
            text: strip.values.location
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: Qt.rgba(1, 1, 1, 0.76)
            font.pixelSize: CVTheme.fontSubheadline
            font.family: "monospace"
        }
        CVPlainButton {
            id: revealButton
            visible: strip.pinned
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            title: L10n.string("diskmap.reveal")
            help: L10n.string("diskmap.reveal")
            onClicked: strip.model.reveal(strip.values.path)
            CVSymbol {
                anchors.centerIn: parent
                symbol: "folder"
                size: 11
                color: "white"
            }
        }
        CVPlainButton {
            id: closeButton
            objectName: "diskmap.hud.close"
            visible: strip.pinned
            title: L10n.string("diskmap.a11y.clear_selection")
            help: title
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            onClicked: strip.model.clearSelection()
            CVSymbol {
                anchors.centerIn: parent
                symbol: "xmark"
                size: 10
                weight: Font.Bold
                color: Qt.rgba(1, 1, 1, 0.75)
            }
        }
    }
}

// The background of a pet list row, marked while the row's pet is in use, rounded where the row
// meets the list's corners, and with `showLine` the line along its bottom edge, 12 points in from
// the leading side.
import QtQuick
import Corvane

Item {
    id: chrome

    property bool selected: false
    property bool showLine: false
    property bool roundsTop: false
    property bool roundsBottom: false
    readonly property bool roundsOneEdge: roundsTop !== roundsBottom

    anchors.fill: parent
    clip: roundsOneEdge

    // With one rounded edge, the face reaches past the other edge so that its corners there are
    // clipped away; the fill may be translucent, so it never overlaps itself.
    Rectangle {
        objectName: "petRowFace"
        y: chrome.roundsBottom && !chrome.roundsTop ? -12 : 0
        width: parent.width
        height: parent.height + (chrome.roundsOneEdge ? 12 : 0)
        radius: chrome.roundsTop || chrome.roundsBottom ? CVTheme.radiusCard : 0
        color: chrome.selected ? CVTheme.surfaceSelected : CVTheme.surface
    }

    Rectangle {
        objectName: "petRowLine"
        visible: chrome.showLine
        x: 12
        anchors.bottom: parent.bottom
        width: Math.max(0, parent.width - 12)
        height: 1
        color: CVTheme.separator
    }
}

// The "reading" mark of the current scan step: three small dots, one lit at a time, stepping
// every 0.24 s by the wall clock (so every list shows the same phase). Under reduced motion a
// still "···". Hidden from screen readers; the row names its state itself.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Item {
    id: dots

    property bool reduceMotion: CVTheme.reduceMotion
    // 0, 1 or 2: the lit dot.
    property int phase: 0
    readonly property bool animates: !reduceMotion && visible

    implicitWidth: reduceMotion ? stillDots.implicitWidth : 3 * 3 + 2 * 2
    implicitHeight: reduceMotion ? stillDots.implicitHeight : 3
    Accessible.ignored: true

    function updatePhase() {
        phase = Math.floor(Date.now() / 240) % 3
    }

    Timer {
        objectName: "dotsTimer"
        interval: 240
        repeat: true
        running: dots.animates
        triggeredOnStart: true
        onTriggered: dots.updatePhase()
    }

    Text {
        id: stillDots
        objectName: "stillDots"
        textFormat: Text.PlainText
        visible: dots.reduceMotion
        text: "\u00B7\u00B7\u00B7"
        font.pixelSize: CVTheme.fontCaption
        font.weight: CVTheme.weightCaption
        color: CVTheme.secondary
    }

    Row {
        objectName: "movingDots"
        visible: !dots.reduceMotion
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingHairline
        Repeater {
            model: 3
            delegate: Rectangle {
                required property int index
                width: 3
                height: 3
                radius: width / 2
                color: CVTheme.secondary
                opacity: index === dots.phase ? 0.9 : 0.25
            }
        }
    }
}

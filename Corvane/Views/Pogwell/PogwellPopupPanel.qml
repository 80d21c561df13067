// The chat panel as the popup beside the pet: it fades in as it appears, unless motion is
// reduced.
import QtQuick
import Corvane

PogwellPanel {
    id: popupPanel

    property bool reduceMotion: false

    objectName: "chatPanel"
    opacity: 0
    Component.onCompleted: opacity = 1

    Behavior on opacity {
        enabled: !popupPanel.reduceMotion
        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
    }
}

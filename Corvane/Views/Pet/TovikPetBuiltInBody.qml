// The built-in pet of a TovikPetView: the drawn body on its 30-frame timeline, the eyes' pointer
// tracking, the online dot and a hit shape over the body alone. Its look and state come from the
// view that holds it.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: bodyLayer
    objectName: "petBody"

    property PetLook look
    property TovikPetState petState
    property string mood: "idle"
    property real size: 92
    property bool tracksLook: false
    property bool dimmed: false
    property real saturation: 1
    property petDragMotion dragMotion
    property bool showsOnlineDot: false
    // Off inside a host's hit area, which then takes the clicks and the tooltip.
    property bool interactive: true
    // An object whose now() gives seconds since 1 January 2001; none reads the machine's clock.
    property var clock: null

    signal tapped()

    property bool shown: false

    function now() {
        return clock ? clock.now() : Date.now() / 1000 - 978307200
    }

    function appear() {
        if (shown)
            return
        shown = true
        look.setActive(petState.live)
        look.start(petState.lookEnabled)
        body.frameTime = now()
    }

    function disappear() {
        if (!shown)
            return
        shown = false
        look.stop()
        body.resetCape()
    }

    Component.onCompleted: if (visible) appear()
    Component.onDestruction: disappear()
    onVisibleChanged: visible ? appear() : disappear()
    onTracksLookChanged: look.setTracksLook(petState.lookEnabled)

    // At most 30 frames a second, only while the pet is live and shown.
    Timer {
        objectName: "petTimeline"
        interval: Math.ceil(1000 / 30)
        repeat: true
        triggeredOnStart: true
        running: bodyLayer.petState.live && bodyLayer.shown
        onTriggered: body.frameTime = bodyLayer.now()
    }

    // The animated stack is 1.25 size wide, centred, and the drawing reaches beyond it.
    TovikPetBody {
        id: body
        objectName: "petArtwork"
        x: (bodyLayer.width - 1.25 * bodyLayer.size) / 2 - body.margin
        y: -body.margin
        width: implicitWidth
        height: implicitHeight
        size: bodyLayer.size
        mood: bodyLayer.mood
        controllerLook: bodyLayer.look.look
        lookVector: bodyLayer.petState.lookVector
        isBlink: bodyLayer.petState.isBlink
        spark: bodyLayer.look.spark
        dimmed: bodyLayer.dimmed
        saturation: bodyLayer.saturation
        dragMotion: bodyLayer.dragMotion
        Accessible.ignored: true
    }

    Loader {
        id: trackingHost
        objectName: "petTrackingHost"
        anchors.fill: parent
        active: bodyLayer.petState.lookEnabled
        sourceComponent: PetLookTrackingHost {
            tracking: true
        }
    }
    // A loaded item sees nothing outside its component, so its inputs come in from here.
    Binding {
        target: trackingHost.item
        property: "lookModel"
        value: bodyLayer.look
    }
    Binding {
        target: trackingHost.item
        property: "petSize"
        value: bodyLayer.size
    }

    Rectangle {
        objectName: "petOnlineDot"
        visible: bodyLayer.showsOnlineDot
        width: Math.max(8, 0.1 * bodyLayer.size)
        height: width
        radius: width / 2
        x: (bodyLayer.width - width) / 2 + 0.35 * bodyLayer.size
        y: 0.04 * bodyLayer.size
        color: Qt.rgba(1, 159 / 255, 10 / 255, 1)
        border.color: "white"
        border.width: 1.5 // the online dot's white ring, part of the pet's art
        Accessible.ignored: true
    }

    // The body, not the empty margins or the space below the feet.
    Item {
        objectName: "petHitShape"
        x: 0.06 * bodyLayer.size
        width: bodyLayer.size
        height: 1.05 * bodyLayer.size

        TapHandler {
            enabled: bodyLayer.interactive
            onTapped: bodyLayer.tapped()
        }
        HoverHandler {
            id: hover
            enabled: bodyLayer.interactive
        }
        Controls.ToolTip.visible: hover.hovered && bodyLayer.interactive
        Controls.ToolTip.delay: 600
        Controls.ToolTip.text: L10n.string("Mr. Tovik")
    }
}

// The desktop pet wherever it shows: the active pet pack's sprite player, or the built-in body
// that breathes, bobs and sways with its mood, swings its cape and follows the pointer with its
// eyes. All motion stops while the application is inactive or the pet's window cannot be seen,
// and resumes at the phase of the current time. Framed 1.12 × 1.48 size.
// `TovikPetView { mood: coordinator.mood; size: 92; tracksLook: true; onTap: chat.toggle() }`.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: view

    property string mood: "idle"
    property string skin: "knight"
    property real size: 92
    property bool showsOnlineDot: false
    property bool tracksLook: false
    property bool animates: true
    property bool preferCustomPack: false
    property bool dimmed: false
    // The pet's drag as the drag container reports it; moves the cape.
    property petDragMotion dragMotion
    signal tap()

    // Where the frame time comes from: an object whose now() gives seconds since 1 January 2001;
    // none reads the machine's clock. Tests put their own in.
    property var clock: null
    // The application is the active one (tests stand in for the window system here).
    property bool applicationActive: Application.active

    // Where the pet packs come from; tests put a store of their own in.
    property var packStore: PetPackStore
    // The selected pet pack ({} when none is selected or its folder went away).
    readonly property var activePack: packStore ? packStore.activePack : ({})
    readonly property string activePackId: activePack.id !== undefined ? activePack.id : ""
    readonly property bool showsPack: preferCustomPack && activePackId !== ""

    readonly property alias live: petState.live
    readonly property alias lookEnabled: petState.lookEnabled
    // Full colour, or almost grey while dimmed.
    property real saturation: dimmed ? 0.12 : 1

    implicitWidth: 1.12 * size
    implicitHeight: 1.48 * size
    opacity: dimmed ? 0.78 : 1

    Behavior on opacity {
        NumberAnimation { duration: 220; easing.type: Easing.InOutQuad }
    }
    Behavior on saturation {
        NumberAnimation { duration: 220; easing.type: Easing.InOutQuad }
    }

    function now() {
        return clock ? clock.now() : Date.now() / 1000 - 978307200
    }

    // Blinks and glances run only while the pet is live, so a preview held still or out of sight
    // draws no frames.
    Connections {
        target: petState
        function onChanged() { look.setActive(petState.live) }
    }

    PetLook {
        id: look
    }

    TovikPetState {
        id: petState
        mood: view.mood
        size: view.size
        tracksLook: view.tracksLook
        animates: view.animates
        dimmed: view.dimmed
        appActive: view.applicationActive
        look: look.look
        blink: look.blink
    }

    PetWindowVisibilityObserver {
        objectName: "petVisibility"
        anchors.centerIn: parent
        onVisibilityReported: visible => {
            petState.hostWindowVisible = visible
            look.setActive(petState.live)
        }
    }

    Loader {
        id: content
        width: view.width
        height: view.height
        sourceComponent: view.showsPack ? packContent : builtInBody
    }

    // The pack's sprite player with the mood (sleep shown as idle), a hit shape over its whole
    // frame and the pack's name as its tooltip. A change of pack makes a new player rather than
    // reloading the old one.
    Component {
        id: packContent

        Item {
            Repeater {
                model: [view.activePackId]

                PackPetSpriteView {
                    objectName: "petPackSprites"
                    anchors.centerIn: parent
                    packId: modelData
                    mood: view.mood === "sleep" ? "idle" : view.mood
                    size: view.size
                    isActive: petState.live
                    saturation: view.saturation

                    TapHandler {
                        onTapped: view.tap()
                    }
                    HoverHandler {
                        id: packHover
                    }
                    Controls.ToolTip.visible: packHover.hovered
                    Controls.ToolTip.delay: 600
                    Controls.ToolTip.text: view.activePack.displayName !== undefined
                                           ? view.activePack.displayName : ""
                }
            }
        }
    }

    Component {
        id: builtInBody

        Item {
            id: bodyLayer
            objectName: "petBody"

            property bool shown: false

            function appear() {
                if (shown)
                    return
                shown = true
                look.setActive(petState.live)
                look.start(petState.lookEnabled)
                body.frameTime = view.now()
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

            Connections {
                target: view
                function onTracksLookChanged() { look.setTracksLook(petState.lookEnabled) }
            }

            // At most 30 frames a second, only while the pet is live and shown.
            Timer {
                objectName: "petTimeline"
                interval: Math.ceil(1000 / 30)
                repeat: true
                triggeredOnStart: true
                running: petState.live && bodyLayer.shown
                onTriggered: body.frameTime = view.now()
            }

            // The animated stack is 1.25 size wide, centred, and the drawing reaches beyond it.
            TovikPetBody {
                id: body
                objectName: "petArtwork"
                x: (bodyLayer.width - 1.25 * view.size) / 2 - body.margin
                y: -body.margin
                width: implicitWidth
                height: implicitHeight
                size: view.size
                mood: view.mood
                controllerLook: look.look
                lookVector: petState.lookVector
                isBlink: petState.isBlink
                spark: look.spark
                dimmed: view.dimmed
                saturation: view.saturation
                dragMotion: view.dragMotion
                Accessible.ignored: true
            }

            Loader {
                objectName: "petTrackingHost"
                anchors.fill: parent
                active: petState.lookEnabled
                sourceComponent: PetLookTrackingHost {
                    lookModel: look
                    tracking: true
                    petSize: view.size
                }
            }

            Rectangle {
                objectName: "petOnlineDot"
                visible: view.showsOnlineDot
                width: Math.max(8, 0.1 * view.size)
                height: width
                radius: width / 2
                x: (bodyLayer.width - width) / 2 + 0.35 * view.size
                y: 0.04 * view.size
                color: Qt.rgba(1, 159 / 255, 10 / 255, 1)
                border.color: "white"
                border.width: 1.5 // the online dot's white ring, part of the pet's art
                Accessible.ignored: true
            }

            // The body, not the empty margins or the space below the feet.
            Item {
                objectName: "petHitShape"
                x: 0.06 * view.size
                width: view.size
                height: 1.05 * view.size

                // A disabled view (inside the overlay's or a control's hit area) leaves clicks
                // and the tooltip to its host.
                TapHandler {
                    enabled: view.enabled
                    onTapped: view.tap()
                }
                HoverHandler {
                    id: hover
                    enabled: view.enabled
                }
                Controls.ToolTip.visible: hover.hovered && view.enabled
                Controls.ToolTip.delay: 600
                Controls.ToolTip.text: L10n.string("Mr. Tovik")
            }
        }
    }
}

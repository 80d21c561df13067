// The desktop pet wherever it shows: the active pet pack's sprite player, or the built-in body
// that breathes, bobs and sways with its mood, swings its cape and follows the pointer with its
// eyes. All motion stops while the application is inactive or the pet's window cannot be seen,
// and resumes at the phase of the current time. Framed 1.12 × 1.48 size.
// `TovikPetView { mood: coordinator.mood; size: 92; tracksLook: true; onTap: chat.toggle() }`.
pragma ComponentBehavior: Bound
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

    readonly property alias live: tovikState.live
    readonly property alias lookEnabled: tovikState.lookEnabled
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

    // Blinks and glances run only while the pet is live, so a preview held still or out of sight
    // draws no frames.
    Connections {
        target: tovikState
        function onChanged() { petLook.setActive(tovikState.live) }
    }

    PetLook {
        id: petLook
    }

    TovikPetState {
        id: tovikState
        mood: view.mood
        size: view.size
        tracksLook: view.tracksLook
        animates: view.animates
        dimmed: view.dimmed
        appActive: view.applicationActive
        look: petLook.look
        blink: petLook.blink
    }

    PetWindowVisibilityObserver {
        objectName: "petVisibility"
        anchors.centerIn: parent
        onVisibilityReported: visible => {
            tovikState.hostWindowVisible = visible
            petLook.setActive(tovikState.live)
        }
    }

    // The pack's sprite player with the mood (sleep shown as idle), a hit shape over its whole
    // frame and the pack's name as its tooltip. A change of pack makes a new player rather than
    // reloading the old one.
    Repeater {
        model: view.showsPack ? [view.activePackId] : []

        PackPetSpriteView {
            required property string modelData

            objectName: "petPackSprites"
            anchors.centerIn: parent
            packId: modelData
            mood: view.mood === "sleep" ? "idle" : view.mood
            size: view.size
            isActive: tovikState.live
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

    // Loaded from its file with its inputs as initial bindings, so that its timeline and its
    // cleanup run with them in place from the first frame.
    Loader {
        id: builtInBody
        width: view.width
        height: view.height
        active: !view.showsPack
        Component.onCompleted: setSource(Qt.resolvedUrl("TovikPetBuiltInBody.qml"), {
            look: petLook,
            petState: tovikState,
            mood: Qt.binding(() => view.mood),
            size: Qt.binding(() => view.size),
            tracksLook: Qt.binding(() => view.tracksLook),
            dimmed: Qt.binding(() => view.dimmed),
            saturation: Qt.binding(() => view.saturation),
            dragMotion: Qt.binding(() => view.dragMotion),
            showsOnlineDot: Qt.binding(() => view.showsOnlineDot),
            interactive: Qt.binding(() => view.enabled),
            clock: Qt.binding(() => view.clock)
        })
    }

    Connections {
        target: builtInBody.item as TovikPetBuiltInBody
        function onTapped() { view.tap() }
    }
}

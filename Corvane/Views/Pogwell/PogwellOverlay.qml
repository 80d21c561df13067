// The mascot overlay over the page area: the pet docked in the bottom-right corner (draggable,
// its place kept), beside it the chat panel while the chat is open, else the state pill of a
// collapsed chat, else the pet's speech bubble. While the assistant is not set up there is no
// pet; opening the chat then shows the panel alone, whose empty state says what to set up.
// Clicks beside these elements reach the page beneath.
// `PogwellOverlay { model: PogwellOverlayModel {}; isOpen: nav.open; onOpenRequested: ... }`.
import QtQuick
import Corvane

Item {
    id: overlay

    required property PogwellOverlayModel model
    // The chat is open; set from outside, and the model's own moves come back as openRequested.
    property bool isOpen: false
    property real dockInset: 76
    property var monitor: null
    property var packStore: PetPackStore
    property bool reduceMotion: CVTheme.reduceMotion
    readonly property alias petLayer: petLayer
    readonly property alias chatFocus: chatFocus

    signal openRequested(bool open)

    onIsOpenChanged: model.isOpen = isOpen
    // Escape from the pet (or the pill) closes the chat as from inside the panel.
    Keys.onEscapePressed: event => {
        event.accepted = overlay.model.isOpen
        if (overlay.model.isOpen)
            overlay.model.closeChat()
    }
    // The pet layer waits for the inset and the open state to reach the model.
    property bool ready: false
    Component.onCompleted: {
        model.dockInset = overlay.dockInset
        model.isOpen = overlay.isOpen
        overlay.ready = true
        MonitorAIAssist.start()
    }

    Binding {
        target: overlay.model
        property: "overlaySize"
        value: Qt.size(overlay.width, overlay.height)
        when: overlay.width > 0 && overlay.height > 0
    }

    Connections {
        target: overlay.model
        function onOpenRequested(open) { overlay.openRequested(open) }
        function onIsOpenChanged() {
            if (!overlay.model.isOpen)
                CVLater.call(overlay.chatClosed)
        }
    }

    // Once the pill (after a collapse) stands where the panel was.
    function chatClosed() {
        if (!overlay.model.isOpen)
            chatFocus.panelLeft(overlay, overlay.model.showPill)
    }

    PogwellChatFocus {
        id: chatFocus
        fallback: (petLayer.item as PogwellPetLayer)?.petControl ?? null
        pill: (petLayer.item as PogwellPetLayer)?.pillControl ?? null
    }

    readonly property string activePackId: packStore ? packStore.activePackId : ""
    onActivePackIdChanged: model.reclamp()

    // Present while the pet shows and the overlay has a size; its arrival places the pet and
    // starts the coordinator, its leaving stops it. Loaded from its file with the overlay's values
    // as initial bindings, which its required model needs at creation.
    Loader {
        id: petLayer
        objectName: "petLayer"
        anchors.fill: parent
        active: overlay.ready && overlay.model.shouldShowPet && overlay.width > 0 && overlay.height > 0
        Component.onCompleted: setSource(Qt.resolvedUrl("PogwellPetLayer.qml"), {
            overlayModel: Qt.binding(() => overlay.model),
            monitor: Qt.binding(() => overlay.monitor),
            packStore: Qt.binding(() => overlay.packStore),
            reduceMotion: Qt.binding(() => overlay.reduceMotion),
            chatFocus: overlay.chatFocus
        })
    }

    // Opened without a usable assistant (the window menu, the palette): the panel alone, so the
    // command never does nothing; its empty state leads to Settings.
    Loader {
        id: setupPanel
        objectName: "setupPanelLoader"
        active: overlay.ready && overlay.model.isOpen && !overlay.model.shouldShowPet
                && overlay.width > 0 && overlay.height > 0
        x: overlay.model.panelFrame.x
        y: overlay.model.panelFrame.y
        width: overlay.model.panelFrame.width
        height: overlay.model.panelFrame.height
        Component.onCompleted: setSource(Qt.resolvedUrl("PogwellPanel.qml"), {
            objectName: "chatPanel",
            overlayModel: Qt.binding(() => overlay.model),
            monitor: Qt.binding(() => overlay.monitor),
            chatFocus: overlay.chatFocus
        })
    }

    Connections {
        target: setupPanel.item as PogwellPanel
        function onResetRequested() { overlay.model.resetPosition() }
    }
}

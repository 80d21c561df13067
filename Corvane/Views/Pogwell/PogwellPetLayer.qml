// What the overlay draws while the pet shows: the popup beside the pet (panel, pill or bubble)
// and the pet itself with its context menu. Its creation runs the pet's first placement and
// start, its destruction stops the coordinator, and it follows the visibility of its window.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: petLayer

    required property var overlayModel
    property var monitor: null
    property var packStore: PetPackStore
    property bool reduceMotion: false
    // The overlay's PogwellChatFocus.
    property var chatFocus: null
    readonly property var pet: overlayModel.pet
    readonly property string popup: overlayModel.popupKind(overlayModel.isOpen, overlayModel.showPill,
                                                    pet.banterLine !== "")
    readonly property var activePack: packStore ? packStore.activePack : ({})
    readonly property bool hasPack: activePack.id !== undefined && activePack.id !== ""
    property petDragMotion dragMotion
    // True while a reset moves the pet back, so that move alone springs.
    property bool springing: false
    readonly property alias petElement: petElement
    readonly property alias petMenu: petMenu
    // The pet's and the pill's keyboard stops (the pill's while it shows).
    readonly property Item petControl: petElement.hitArea
    readonly property Item pillControl: popup === "pill" ? (pillLoader.item as PogwellPill)?.hitArea ?? null
                                                         : null

    // The pet at rest where it was put, the cape still swinging with `velocity`.
    function rest(velocity: size) {
        petLayer.dragMotion.translation = Qt.size(0, 0)
        petLayer.dragMotion.velocity = velocity
        petLayer.dragMotion.isActive = false
    }

    function resetPosition() {
        petLayer.springing = !petLayer.reduceMotion
        petLayer.rest(Qt.size(0, 0))
        petLayer.overlayModel.resetPosition()
        springEnd.restart()
    }

    Component.onCompleted: overlayModel.petLayerAppeared()
    Component.onDestruction: overlayModel.petLayerLeft()

    Timer {
        id: springEnd
        interval: 400
        onTriggered: petLayer.springing = false
    }

    PetWindowVisibilityObserver {
        objectName: "overlayVisibility"
        onVisibilityReported: visible => petLayer.overlayModel.windowVisibilityReported(visible)
    }

    // The popups load from their files with the layer's values as initial bindings, which their
    // required model needs at creation. One shows at a time.
    Loader {
        id: panelLoader
        active: petLayer.popup === "panel"
        x: petLayer.overlayModel.panelFrame.x
        y: petLayer.overlayModel.panelFrame.y
        width: petLayer.overlayModel.panelFrame.width
        height: petLayer.overlayModel.panelFrame.height
        Component.onCompleted: setSource(Qt.resolvedUrl("PogwellPopupPanel.qml"), {
            overlayModel: Qt.binding(() => petLayer.overlayModel),
            monitor: Qt.binding(() => petLayer.monitor),
            chatFocus: Qt.binding(() => petLayer.chatFocus),
            reduceMotion: Qt.binding(() => petLayer.reduceMotion)
        })
    }

    Loader {
        id: pillLoader
        active: petLayer.popup === "pill"
        x: petLayer.overlayModel.pillFrame.x
        y: petLayer.overlayModel.pillFrame.y
        width: petLayer.overlayModel.pillFrame.width
        height: petLayer.overlayModel.pillFrame.height
        Component.onCompleted: setSource(Qt.resolvedUrl("PogwellPill.qml"), {
            objectName: "statePill",
            overlayModel: Qt.binding(() => petLayer.overlayModel),
            packStore: Qt.binding(() => petLayer.packStore)
        })
    }

    // The bubble keeps its own size, centred in its frame.
    Item {
        x: petLayer.overlayModel.bubbleFrame.x
        y: petLayer.overlayModel.bubbleFrame.y
        width: petLayer.overlayModel.bubbleFrame.width
        height: petLayer.overlayModel.bubbleFrame.height

        Loader {
            anchors.centerIn: parent
            active: petLayer.popup === "bubble"
            Component.onCompleted: setSource(Qt.resolvedUrl("PogwellBubble.qml"), {
                objectName: "speechBubble",
                overlayModel: Qt.binding(() => petLayer.overlayModel),
                line: Qt.binding(() => petLayer.pet.banterLine)
            })
        }
    }

    Connections {
        target: panelLoader.item as PogwellPanel
        function onResetRequested() { petLayer.resetPosition() }
    }

    Connections {
        target: pillLoader.item as PogwellPill
        function onResetRequested() { petLayer.resetPosition() }
    }

    PetDragContainer {
        id: petElement
        objectName: "petElement"
        x: petLayer.overlayModel.petFrame.x
        y: petLayer.overlayModel.petFrame.y
        width: petLayer.overlayModel.petFrame.width
        height: petLayer.overlayModel.petFrame.height
        accessibilityLabel: L10n.string("pet.skin.knight")
        onDragChanged: motion => {
            petLayer.dragMotion = motion
            petLayer.overlayModel.applyLiveDrag(motion.translation)
        }
        onDragEnded: motion => {
            petLayer.overlayModel.endDrag(motion.translation)
            petLayer.rest(motion.velocity)
        }
        onClicked: petLayer.overlayModel.toggleChat()
        onDoubleClicked: petLayer.resetPosition()
        onKeyboardMoved: step => petLayer.overlayModel.endDrag(step)

        Behavior on x {
            enabled: petLayer.springing
            NumberAnimation { duration: 350; easing.type: Easing.OutBack; easing.overshoot: 0.8 }
        }
        Behavior on y {
            enabled: petLayer.springing
            NumberAnimation { duration: 350; easing.type: Easing.OutBack; easing.overshoot: 0.8 }
        }

        TovikPetView {
            objectName: "overlayPet"
            width: petElement.width
            height: petElement.height
            enabled: false
            mood: petLayer.pet.mood
            skin: petLayer.overlayModel.skin
            size: petLayer.overlayModel.petSize
            animates: true
            preferCustomPack: true
            tracksLook: !petLayer.hasPack && !petLayer.overlayModel.aiOff
            dimmed: petLayer.overlayModel.aiOff
            dragMotion: petLayer.dragMotion
            packStore: petLayer.packStore
        }

        HoverHandler { id: petHover }
        // Kept inside the overlay, so it never covers the bar and the window's buttons: above the
        // pet when there is room, else below it.
        Controls.ToolTip {
            id: petTip
            objectName: "petToolTip"
            visible: petHover.hovered && !petLayer.overlayModel.isOpen
            delay: 800
            text: L10n.string("pet.help_drag")
            x: Math.max(12 - petElement.x, Math.min((petElement.width - width) / 2,
                                                    petLayer.width - 12 - petElement.x - width))
            y: petElement.y - 6 - height >= 0 ? -height - 6 : petElement.height + 6
            contentItem: Text {
                text: petTip.text
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.label
            }
            background: Rectangle {
                radius: CVTheme.radiusChip
                color: CVTheme.surface
                border.width: CVTheme.hairline
                border.color: CVTheme.subtleBorder
            }
        }

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: {
                petMenu.entries = petLayer.overlayModel.petMenu()
                petMenu.popup()
            }
        }
    }

    // The pet is a Tab stop: Return opens the chat, the arrows move the pet, Home puts it back.
    Binding {
        target: petElement.hitArea
        property: "activeFocusOnTab"
        value: true
    }

    CVFocusRing {
        parent: petElement.hitArea
        cornerRadius: Math.min(petElement.width, petElement.height) / 4
    }

    CVSymbolMenu {
        id: petMenu
        objectName: "petMenu"
        onChosen: entry => {
            if (entry.item === "reset") {
                petLayer.resetPosition()
            } else if (entry.item === "settings") {
                AppNavigator.route = AppNavigator.Settings
                AppNavigator.assistantPanelOpen = false
            } else {
                petLayer.overlayModel.chooseMenuItem(entry.item)
            }
        }
    }
}

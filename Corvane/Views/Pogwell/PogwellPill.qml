// The collapsed chat: a capsule with a small pet (the active pack's when there is one), the name
// and, with a pack active, its label. A click (or Return, from the keyboard) opens the chat, a
// double click puts the pet back, a drag moves the pet and the pill follows.
import QtQuick
import Corvane

PetDragContainer {
    id: pill

    required property var overlayModel
    property var packStore: PetPackStore
    readonly property var activePack: packStore ? packStore.activePack : ({})
    readonly property bool hasPack: activePack.id !== undefined && activePack.id !== ""

    signal resetRequested()

    accessibilityLabel: L10n.format("pogwell.a11y.pill", [L10n.string("pet.skin.knight")])

    onDragChanged: motion => pill.overlayModel.applyLiveDrag(motion.translation)
    onDragEnded: motion => pill.overlayModel.endDrag(motion.translation)
    onClicked: pill.overlayModel.openChat()
    onDoubleClicked: pill.resetRequested()

    Binding {
        target: pill.hitArea
        property: "activeFocusOnTab"
        value: true
    }

    // Around the capsule, on the item that takes the keyboard.
    CVFocusRing {
        parent: pill.hitArea
        anchors.fill: undefined
        anchors.centerIn: parent
        width: capsule.width + 2 * outset
        height: capsule.height + 2 * outset
        radius: height / 2
    }

    Item {
        width: pill.width
        height: pill.height

        Item {
            id: capsule
            objectName: "pillCapsule"
            anchors.centerIn: parent
            width: row.width + 16
            height: row.height + 8

            PogwellShadow {
                cornerRadius: capsule.height / 2
                blur: 10
                offsetY: 4
                strength: 0.12
            }

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Qt.alpha(CVTheme.surface, 0.86)
                border.width: CVTheme.hairline
                border.color: CVTheme.subtleBorder
            }

            Row {
                id: row
                x: 4
                y: 4
                spacing: CVTheme.spacingStandard

                TovikPetView {
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: false
                    mood: pill.overlayModel.pet.mood
                    skin: pill.overlayModel.skin
                    size: 28
                    animates: true
                    preferCustomPack: true
                    dimmed: pill.overlayModel.aiOff
                    packStore: pill.packStore
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0

                    Text {
                        objectName: "pillName"
                        text: L10n.string("pet.skin.knight")
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontCallout
                        font.weight: Font.DemiBold
                        color: CVTheme.label
                    }

                    Text {
                        objectName: "pillPackLabel"
                        visible: pill.hasPack
                        text: pill.hasPack ? L10n.format("pet.window_label",
                                                         [pill.activePack.displayName]) : ""
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontBadge
                        color: CVTheme.secondary
                    }
                }
            }

        }
    }
}

// The chat panel's header, 56 high: the avatar and the name on a faint gradient, which is also a
// drag handle for the pet (a double click puts it back), and on the right the intensity and overlayModel
// menu, the collapse button and the close button.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: header

    required property var overlayModel
    readonly property var chat: overlayModel.chat
    readonly property alias menu: menu

    signal resetRequested()

    implicitHeight: 56

    PetDragContainer {
        objectName: "panelDragHandle"
        anchors.fill: parent
        onDragChanged: motion => header.overlayModel.applyLiveDrag(motion.translation)
        onDragEnded: motion => header.overlayModel.endDrag(motion.translation)
        onDoubleClicked: header.resetRequested()

        Rectangle {
            width: header.width
            height: header.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.alpha(CVTheme.blue, 0.08) }
                GradientStop { position: 1; color: Qt.alpha(CVTheme.purple, 0.08) }
            }

            Row {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingMedium

                TovikPetView {
                    objectName: "panelAvatar"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: false
                    mood: header.chat.isSending ? "talk" : "happy"
                    skin: header.overlayModel.skin
                    size: 28
                    animates: true
                    preferCustomPack: false
                    dimmed: header.overlayModel.aiOff
                }

                Text {
                    objectName: "panelName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.string("pet.skin.knight")
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontChat
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: CVTheme.spacingStandard
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingCompact

        CVPlainButton {
            id: menuButton
            objectName: "panelMenuButton"
            anchors.verticalCenter: parent.verticalCenter
            title: header.overlayModel.texts.intensityTooltip
            help: header.overlayModel.texts.intensityTooltip
            cornerRadius: height / 2
            onClicked: {
                menu.entries = header.overlayModel.panelMenu()
                // Closing it gives the focus back to the button.
                menu.popupFrom(menuButton)
            }

            Rectangle {
                width: intensityText.implicitWidth + 16
                height: intensityText.implicitHeight + 10
                radius: height / 2
                color: CVTheme.surfaceInset

                Text {
                    id: intensityText
                    objectName: "panelIntensityLabel"
                    anchors.centerIn: parent
                    text: header.overlayModel.intensityLabel
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCaption
                    font.weight: Font.DemiBold
                    color: CVTheme.secondary
                }
            }

            Controls.ToolTip.visible: hover.hovered
            Controls.ToolTip.delay: 600
            Controls.ToolTip.text: header.overlayModel.texts.intensityTooltip
            HoverHandler { id: hover }
        }

        PogwellHeaderButton {
            objectName: "panelCollapseButton"
            symbol: "minus"
            symbolSize: 12
            title: header.overlayModel.texts.minimizeChat
            onClicked: header.overlayModel.collapseChat()
        }

        PogwellHeaderButton {
            objectName: "panelCloseButton"
            symbol: "xmark"
            symbolSize: 11
            title: L10n.string("common.close")
            onClicked: header.overlayModel.closeChat()
        }
    }

    CVSymbolMenu {
        id: menu
        objectName: "panelMenu"
        onChosen: entry => {
            if (entry.item === "reset")
                header.resetRequested()
            else
                header.overlayModel.chooseMenuItem(entry.item)
        }
    }
}

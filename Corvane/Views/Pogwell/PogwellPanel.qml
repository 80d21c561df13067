// The chat panel beside the pet: a rounded card with the header and, under its divider, the chat
// body. Its background takes every press, so nothing beneath the card gets one. It takes the
// keyboard focus when it opens, and Escape closes it like its close button.
import QtQuick
import Corvane

FocusScope {
    id: panel

    required property var overlayModel
    // The monitor the chat body hands to its turns.
    property var monitor: null
    readonly property alias header: header

    signal resetRequested()

    Component.onCompleted: panel.forceActiveFocus()
    Keys.onEscapePressed: event => {
        event.accepted = true
        panel.overlayModel.closeChat()
    }

    PogwellShadow {
        cornerRadius: 16
        blur: 24
        offsetY: 10
        strength: 0.18
    }

    // Presses, wheels and hovers on the card stop here.
    MouseArea {
        objectName: "panelPressBlocker"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 16
        color: CVTheme.surface
        clip: true

        Column {
            anchors.fill: parent
            spacing: 0

            PogwellPanelHeader {
                id: header
                width: parent.width
                height: 56
                overlayModel: panel.overlayModel
                onResetRequested: panel.resetRequested()
            }

            Rectangle {
                width: parent.width
                height: 0.5
                color: CVTheme.separator
            }

            PogwellChatBody {
                objectName: "chatBody"
                width: parent.width
                height: parent.height - 56.5
                vm: panel.overlayModel.chat
                skin: panel.overlayModel.skin
                monitor: panel.monitor
                nav: AppNavigator
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "transparent"
        border.width: 0.5
        border.color: CVTheme.subtleBorder
    }
}

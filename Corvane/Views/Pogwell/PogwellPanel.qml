// The chat panel beside the pet: a rounded card with the header and, under its divider, the chat
// body. Its background takes every press, so nothing beneath the card gets one. When it opens
// the keyboard focus moves to the message field (the Settings button while the assistant is not
// set up), and Escape closes it like its close button.
import QtQuick
import Corvane

FocusScope {
    id: panel

    required property var overlayModel
    // The monitor the chat body hands to its turns.
    property var monitor: null
    // The overlay's PogwellChatFocus, which gives the focus back when the panel goes.
    property var chatFocus: null
    readonly property alias header: header

    signal resetRequested()

    function takeFocus() {
        if (panel.chatFocus)
            panel.chatFocus.panelAppeared(panel, chatBody.firstFocus)
        else
            CVFocus.place(panel, chatBody.firstFocus)
    }

    // A sheet that closed as the panel opened (the command palette) gives its focus back only
    // after the panel took it: the panel takes it again, and returns it there when it closes.
    function keepFocus() {
        if (CVFocus.holdsFocus(panel))
            return
        if (panel.chatFocus && !CVFocus.isLost(panel))
            panel.chatFocus.returnTo = CVFocus.focusedItem(panel)
        CVFocus.place(panel, chatBody.firstFocus)
    }

    // At once, so the keys that follow reach the panel; checked again once what opened it settled.
    Component.onCompleted: {
        panel.takeFocus()
        CVLater.call(panel.keepFocus)
    }
    Keys.onEscapePressed: event => {
        event.accepted = true
        panel.overlayModel.closeChat()
    }

    PogwellShadow {
        cornerRadius: CVTheme.radiusBubble
        blur: 24
        offsetY: 10
        strength: 0.18
    }

    // Presses, wheels and hovers on the card stop here.
    MouseArea {
        objectName: "panelPressBlocker"
        Accessible.ignored: true
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: CVTheme.radiusBubble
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
                id: chatBody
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
        radius: CVTheme.radiusBubble
        color: "transparent"
        border.width: CVTheme.hairline
        border.color: CVTheme.subtleBorder
    }
}

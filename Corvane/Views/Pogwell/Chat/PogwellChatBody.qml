// The assistant chat panel's body: the message area (the empty state before the first message,
// else the list of messages with its action cards, thinking, loading bubble and restored hint)
// above the composer. The conversation lives in `vm`, the chat session; the body keeps only its
// draft and view state and hands actions to `nav`. A reply that arrives is told to assistive
// technologies.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: body

    // The chat session (AIChatSession).
    property var vm
    // The pet skin whose art forms the avatar.
    property string skin: "knight"
    // The monitor service of the overlay; the session sends with the same shared service.
    property var monitor
    // The navigator (AppNavigator) that performs the cards' actions.
    property var nav

    // The composer's text; every change is copied into `vm.input`.
    property string draft: ""
    readonly property bool reduceTransparency: CVTheme.reduceTransparency
    readonly property bool showsEmptyState: !!vm && vm.messages.length === 0 && !vm.isSending
    readonly property var emptyVariant: PogwellChatRules.emptyState(!!vm && vm.isAIDisabled,
                                                                    !!vm && vm.hasEndpoint,
                                                                    vm ? vm.settingsMode : "off")
    readonly property real bubbleMax: PogwellChatRules.bubbleMax(messageList.width)
    readonly property alias viewState: chatState
    readonly property alias list: messageList
    readonly property alias composer: composerBar
    readonly property alias announcer: announcer
    // The control the keyboard starts on: the Settings button while the assistant is not set up,
    // else the message field.
    readonly property Item firstFocus: body.showsEmptyState && body.emptyVariant.needsSetup
                                       && emptyStates.count > 0 ? emptyStates.itemAt(0).setupButton
                                                                : composerBar.field
    // How many messages there were when the reply being awaited was asked for.
    property int messagesBeforeReply: -1
    // The last message's content; undefined while there is none.
    readonly property var lastContent: vm && vm.messages.length > 0
                                       ? vm.messages[vm.messages.length - 1].content : undefined

    function bumpScroll(delay) {
        chatState.bumpScroll(delay)
    }

    // The composer's send: a blank line stays in the field; otherwise the trimmed line goes to
    // the session and the field empties.
    function send() {
        const made = PogwellChatRules.send(body.draft)
        if (!made.sends)
            return
        body.vm.input = made.text
        body.vm.send()
        body.draft = made.draft
        body.bumpScroll(0.05)
    }

    // Return: nothing while a reply is awaited, so the line stays.
    function submit() {
        if (PogwellChatRules.submit(body.draft, body.vm.isSending).sends)
            body.send()
    }

    // The reply (or the failure) that ended the wait, unless the wait was stopped.
    function announceReply() {
        const before = body.messagesBeforeReply
        body.messagesBeforeReply = -1
        const messages = body.vm.messages
        if (before < 0 || messages.length <= before)
            return
        const last = messages[messages.length - 1]
        if (last.messageRole !== "user" && last.content !== "")
            announcer.announce(L10n.format("pogwell.a11y.reply",
                                           [L10n.string("pet.skin.knight"), last.content]))
    }

    function scrollToEnd(animated) {
        if (!messageList.visible)
            return
        scrollAnimation.stop()
        const from = messageList.contentY
        messageList.positionViewAtEnd()
        const to = messageList.contentY
        if (!animated || from === to)
            return
        messageList.contentY = from
        scrollAnimation.from = from
        scrollAnimation.to = to
        scrollAnimation.start()
    }

    onDraftChanged: {
        if (body.vm && body.vm.input !== body.draft)
            body.vm.input = body.draft
    }
    onLastContentChanged: bumpScroll(0.02)
    Component.onCompleted: {
        if (body.vm) {
            body.vm.reloadSettings()
            body.draft = body.vm.input
        }
        bumpScroll(0.05)
        bumpScroll(0.25)
    }

    PogwellChatBodyState {
        id: chatState
        onScrollTokenChanged: body.scrollToEnd(true)
    }

    NotificationListener {
        name: "corvane.aiSettingsDidChange"
        onPosted: {
            if (body.vm)
                body.vm.reloadSettings()
        }
    }

    Connections {
        target: body.vm
        ignoreUnknownSignals: true
        function onIsSendingChanged() {
            if (body.vm.isSending) {
                body.messagesBeforeReply = body.vm.messages.length
                body.bumpScroll(0.02)
                body.bumpScroll(0.12)
            } else {
                body.announceReply()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: body.reduceTransparency ? CVTheme.content
                                       : Qt.rgba(CVTheme.content.r, CVTheme.content.g, CVTheme.content.b, 0.88)
    }

    Item {
        id: messageArea
        objectName: "messageArea"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composerBar.top

        // A new empty state whenever the Settings button comes or goes.
        Repeater {
            id: emptyStates
            model: body.showsEmptyState ? [body.emptyVariant.identity] : []

            PogwellChatEmptyState {
                objectName: "emptyState"
                width: messageArea.width
                height: messageArea.height
                variant: body.emptyVariant
                skin: body.skin
                nav: body.nav
                // Read again when the language changes.
                phrases: {
                    void L10n.language
                    return body.vm ? body.vm.examplePhrases : []
                }
                onPicked: text => {
                    body.draft = text
                    body.send()
                }
            }
        }

        ListView {
            id: messageList
            objectName: "messageList"
            anchors.fill: parent
            visible: !body.showsEmptyState
            clip: true
            spacing: CVTheme.spacingMedium
            topMargin: CVTheme.spacingStandard
            bottomMargin: CVTheme.spacingStandard
            boundsBehavior: Flickable.StopAtBounds
            model: PogwellMessageListModel {
                id: messageModel
                messages: body.vm ? body.vm.messages : []
                onCountChanged: {
                    body.bumpScroll(0.02)
                    body.bumpScroll(0.15)
                }
            }

            // The first display of the list starts at its end.
            onVisibleChanged: {
                if (visible)
                    CVLater.call(body.scrollToEnd, false)
            }
            Component.onCompleted: {
                if (visible)
                    CVLater.call(body.scrollToEnd, false)
            }

            Controls.ScrollBar.vertical: Controls.ScrollBar {
                policy: Controls.ScrollBar.AsNeeded
                Accessible.name: L10n.string("pogwell.a11y.conversation")
            }

            // This Qt's list views cannot make a header or footer bound to this file, so they come
            // from their files and take their values through the bindings below.
            header: Qt.createComponent(Qt.resolvedUrl("PogwellChatListHeader.qml"))
            footer: Qt.createComponent(Qt.resolvedUrl("PogwellChatListFooter.qml"))

            delegate: PogwellMessageRow {
                x: 12
                width: messageList.width - 24
                bubbleMax: body.bubbleMax
                skin: body.skin
                bodyState: chatState
                vm: body.vm
                nav: body.nav
            }
        }

        Binding {
            target: messageList.headerItem
            property: "width"
            value: messageList.width
        }
        Binding {
            target: messageList.headerItem
            property: "hint"
            value: body.vm && body.vm.restoredHint ? body.vm.restoredHint : ""
        }
        Binding {
            target: messageList.footerItem
            property: "width"
            value: messageList.width
        }
        Binding {
            target: messageList.footerItem
            property: "isSending"
            value: !!body.vm && body.vm.isSending
        }
        Binding {
            target: messageList.footerItem
            property: "skin"
            value: body.skin
        }
        Binding {
            target: messageList.footerItem
            property: "status"
            value: body.vm ? body.vm.status : ""
        }

        NumberAnimation {
            id: scrollAnimation
            target: messageList
            property: "contentY"
            duration: 180
            easing.type: Easing.OutCubic
        }
    }

    CVAnnouncer {
        id: announcer
        objectName: "chatAnnouncer"
    }

    PogwellComposer {
        id: composerBar
        objectName: "composer"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        draft: body.draft
        isSending: !!body.vm && body.vm.isSending
        onEdited: text => body.draft = text
        onSubmitted: body.submit()
        onSendPressed: body.send()
        onStopPressed: body.vm.stop()
    }
}

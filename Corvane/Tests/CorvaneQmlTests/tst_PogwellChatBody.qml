import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The assistant chat body in a frame of the chat panel's body size, over a stand-in session and
// navigator: the action cards, the composer's Return, the empty state's prompts and Settings
// button, copying, thinking, the settings notification, and snapshots.
Item {
    id: stage
    width: 420
    height: 424

    Component {
        id: sessionComponent

        QtObject {
            // The conversation as the test writes it, and as the session gives it.
            property var written: []
            readonly property var messages: PogwellFixture.chatMessages(written)
            property bool isSending: false
            property string status: ""
            property string input: ""
            property string restoredHint: ""
            property bool isAIDisabled: false
            property bool hasEndpoint: true
            property string settingsMode: "cloud"
            readonly property var examplePhrases: [
                { label: L10n.string("chat.chip.slow"), text: L10n.string("chat.chip.slow.text") },
                { label: L10n.string("chat.chip.space"), text: L10n.string("chat.chip.space.text") },
                { label: L10n.string("chat.chip.apps"), text: L10n.string("chat.chip.apps.text") },
                { label: L10n.string("chat.chip.check"), text: L10n.string("chat.chip.check.text") }
            ]
            property var sent: []
            property int stops: 0
            property int reloads: 0
            property var expanded: ({})

            function send() {
                const line = input.trim()
                if (line === "" || isSending)
                    return
                sent = sent.concat([line])
                input = ""
            }
            function stop() { stops += 1 }
            function reloadSettings() { reloads += 1 }
            function setThinkingExpanded(id, open) {
                const copy = written.slice()
                for (let index = 0; index < copy.length; ++index) {
                    if (copy[index].id === id)
                        copy[index] = Object.assign({}, copy[index], { thinkingExpanded: open })
                }
                written = copy
            }
        }
    }

    Component {
        id: navigatorComponent

        QtObject {
            property var handled: []
            function handle(action) { handled = handled.concat([action]) }
        }
    }

    Component {
        id: bodyComponent
        PogwellChatBody {
            width: 420
            height: 424
        }
    }

    function conversation() {
        return [
            { id: "7F1C2D3E-0000-4000-8000-000000000001", role: "user", content: "My computer feels slow, check it",
              thinking: undefined, thinkingExpanded: false, actions: [] },
            { id: "7F1C2D3E-0000-4000-8000-000000000002", role: "assistant",
              content: "The processor is busy with one app. You can look at it in the monitor or quit it.",
              thinking: "CPU at 92%; code uses most of it.", thinkingExpanded: false,
              actions: [
                  { id: "a1", kind: "openMonitor", title: "", detail: "See what keeps the processor busy",
                    metric: "CPU 92%" },
                  { id: "a2", kind: "quitProcess", title: "Quit code", detail: "", metric: "" },
                  { id: "a3", kind: "cleanup", title: "<b>Clean</b> caches", detail: "Preview first",
                    metric: undefined }
              ] }
        ]
    }

    ComponentTestCase {
        name: "PogwellChatBody"
        // The conversation the fixture holds: what its user and its model wrote.
        shownNames: ["My computer feels slow, check it",
            "The processor is busy with one app. You can look at it in the monitor or quit it.",
            "See what keeps the processor busy", "Quit code", "<b>Clean</b> caches",
            "Preview first"]

        function makeBody(properties) {
            const vm = createTemporaryObject(sessionComponent, stage, properties || {})
            const nav = createTemporaryObject(navigatorComponent, stage)
            const body = createTemporaryObject(bodyComponent, stage, { vm: vm, nav: nav })
            verify(body)
            waitForRendering(body)
            return body
        }

        function visibleChildren(item, name) {
            const found = []
            const walk = node => {
                const kids = node.children ? Array.from(node.children) : []
                if (node.contentItem && kids.indexOf(node.contentItem) < 0)
                    kids.push(node.contentItem)
                for (const child of kids) {
                    if (child.objectName === name && child.visible)
                        found.push(child)
                    walk(child)
                }
            }
            walk(item)
            return found
        }

        function typeText(text) {
            for (const character of text)
                keyClick(character === " " ? Qt.Key_Space : character)
        }

        function init() {
            TestEnvironment.setDefault("app.language", "en")
        }

        function test_anActionCardHandsItsActionToTheNavigatorOnce() {
            const body = makeBody({ written: stage.conversation() })
            tryVerify(() => findChild(body, "actionCard_a1") !== null)
            const card = findChild(body, "actionCard_a1")
            compare(findChild(card, "actionHeading").text, L10n.string("act.monitor"))
            compare(findChild(card, "actionButton").title, L10n.string("chat.act.open"))
            mouseClick(findChild(card, "actionButton"))
            compare(body.nav.handled.length, 1)
            compare(body.nav.handled[0].id, "a1")
            compare(body.nav.handled[0].kind, "openMonitor")
            compare(body.nav.handled[0].metric, "CPU 92%")
            verify(!("appName" in body.nav.handled[0]), "a field the action lacks stays out")
            compare(body.vm.messages.length, 2, "the card changes nothing else")
            const quit = findChild(body, "actionCard_a2")
            compare(findChild(quit, "actionButton").title, L10n.string("chat.act.quit"))
            compare(findChild(quit, "actionHeading").text, "Quit code")
            verify(!findChild(quit, "actionDetail").visible)
            verify(!findChild(quit, "actionMetric").visible)
            compare(findChild(findChild(body, "actionCard_a3"), "actionHeading").text, "<b>Clean</b> caches")
        }

        function test_theApplicationsNavigatorOpensThePageOfTheAction() {
            const body = makeBody({ written: stage.conversation() })
            body.nav = AppNavigator
            AppNavigator.route = AppNavigator.Cleanup
            AppNavigator.assistantPanelOpen = true
            tryVerify(() => findChild(body, "actionCard_a1") !== null)
            mouseClick(findChild(findChild(body, "actionCard_a1"), "actionButton"))
            compare(AppNavigator.route, AppNavigator.Monitor)
            verify(!AppNavigator.assistantPanelOpen)
        }

        function test_returnSendsTheTrimmedLineButNotWhileAReplyIsAwaited() {
            const body = makeBody({ written: stage.conversation() })
            const field = findChild(body, "composerField")
            field.forceActiveFocus()
            typeText(" word ")
            keyClick(Qt.Key_Return)
            compare(body.vm.sent, ["word"])
            compare(field.text, "")
            compare(body.vm.input, "")

            body.vm.isSending = true
            typeText("next")
            keyClick(Qt.Key_Return)
            compare(body.vm.sent, ["word"], "nothing is submitted while a reply is awaited")
            compare(field.text, "next")
            compare(body.vm.input, "next")
            const button = findChild(body, "sendButton")
            verify(button.enabled)
            compare(findChild(body, "sendSymbol").symbol, "stop.fill")
            mouseClick(button)
            compare(body.vm.stops, 1)
            compare(body.vm.sent, ["word"])
        }

        function test_aBlankLineLeavesTheButtonDisabledAndReturnChangesNothing() {
            const body = makeBody({ written: stage.conversation() })
            const field = findChild(body, "composerField")
            field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(field.text, "  ")
            compare(body.vm.sent, [])
            verify(!findChild(body, "sendButton").enabled)
        }

        function test_theDraftComesFromTheSessionAndReloadsItsSettings() {
            const body = makeBody({ input: "half typed" })
            compare(findChild(body, "composerField").text, "half typed")
            compare(body.vm.reloads, 1)
            TestEnvironment.post("corvane.aiSettingsDidChange")
            tryCompare(body.vm, "reloads", 2)
        }

        function test_aChipSendsItsPrompt() {
            const body = makeBody()
            verify(findChild(body, "emptyState"))
            compare(findChild(body, "chipRow0").children.length - 1, 2)
            mouseClick(findChild(body, "chip_" + L10n.string("chat.chip.apps")))
            compare(body.vm.sent, [L10n.string("chat.chip.apps.text")])
            compare(findChild(body, "composerField").text, "")
        }

        function test_theSettingsButtonFollowsTheSettingsAndOpensSettings() {
            const body = makeBody({ isAIDisabled: true, settingsMode: "localOnly" })
            const empty = findChild(body, "emptyState")
            compare(findChild(empty, "greeting").text, L10n.string("chat.empty_ai_off"))
            compare(findChild(empty, "setupSymbol").symbol, "arrow.down.circle.fill")
            mouseClick(findChild(empty, "setupButton"))
            compare(body.nav.handled.length, 1)
            const action = body.nav.handled[0]
            compare(action.kind, "openSettings")
            compare(action.title, L10n.string("chat.setup_local"))
            compare(action.detail, L10n.string("chat.setup_api_detail"))
            compare(action.id.length, 36)
            compare(action.id, action.id.toUpperCase())

            body.vm.isAIDisabled = false
            body.vm.settingsMode = "cloud"
            tryVerify(() => findChild(body, "emptyState") && !findChild(findChild(body, "emptyState"), "setupButton").parent.visible)
            compare(findChild(findChild(body, "emptyState"), "greeting").text, L10n.string("chat.empty_body"))
        }

        // Shown: drawn, not only present in the Tab chain.
        function shows(item) {
            return item.visible && item.opacity > 0
        }

        function test_theCopyButtonShowsOnHoverAndCopiesTheReply() {
            const body = makeBody({ written: stage.conversation() })
            tryVerify(() => visibleChildren(body, "bubble").length === 2)
            const reply = visibleChildren(body, "bubble")[1]
            const copy = findChild(reply, "copyButton")
            verify(!shows(copy))
            mouseMove(reply, reply.width / 2, reply.height / 2)
            tryVerify(() => shows(copy))
            mouseClick(copy)
            compare(TestEnvironment.clipboardText(), stage.conversation()[1].content)
            compare(body.viewState.copiedMessageID, stage.conversation()[1].id)
            tryCompare(body.viewState, "copiedMessageID", "", 3000)
            const user = visibleChildren(body, "bubble")[0]
            mouseMove(user, user.width / 2, user.height / 2)
            wait(50)
            verify(!shows(findChild(user, "copyButton")), "a user bubble never offers the button")
            verify(!findChild(user, "copyButton").visible, "nor a Tab stop for it")
            tryVerify(() => !shows(copy), 1000, "the button hides when the pointer leaves")
            // From the keyboard it shows while it has the focus, and Space copies.
            copy.forceActiveFocus(Qt.TabFocusReason)
            verify(shows(copy))
            verify(FocusRingProbe.showsRing(copy))
            keyClick(Qt.Key_Space)
            compare(body.viewState.copiedMessageID, stage.conversation()[1].id)
        }

        function test_theThinkingDisclosureOpensThroughTheSession() {
            const body = makeBody({ written: stage.conversation() })
            tryVerify(() => visibleChildren(body, "thinkingToggle").length === 1)
            mouseClick(visibleChildren(body, "thinkingToggle")[0])
            tryVerify(() => body.vm.messages[1].thinkingExpanded)
            tryVerify(() => visibleChildren(body, "thinkingText").length === 1)
            compare(visibleChildren(body, "thinkingText")[0].text, "CPU at 92%; code uses most of it.")
        }

        function test_theLoadingBubbleShowsTheStatusOrThinking() {
            const body = makeBody({ written: stage.conversation().slice(0, 1), isSending: true, status: " \n " })
            tryVerify(() => visibleChildren(body, "loadingStatus").length === 1)
            compare(visibleChildren(body, "loadingStatus")[0].text, "Thinking…")
            body.vm.status = "Running the health check"
            compare(visibleChildren(body, "loadingStatus")[0].text, "Running the health check")
            verify(findChild(body, "loadingCapsule").width <= 280)
        }

        function test_snapshots() {
            inEachLanguage(language => {
                const empty = makeBody({ hasEndpoint: false })
                saveSnapshots(empty, "chat-body-empty-" + language)
                empty.visible = false
                const talk = makeBody({ written: stage.conversation(), restoredHint: "" })
                tryVerify(() => findChild(talk, "actionCard_a3") !== null)
                talk.list.positionViewAtEnd()
                saveSnapshots(talk, "chat-body-conversation-" + language)
                talk.visible = false
                const pending = makeBody({ written: stage.conversation().slice(0, 1), isSending: true,
                                           status: L10n.string("chat.status.diag"),
                                           restoredHint: L10n.format("chat.restored", ["12:30", 3]) })
                saveSnapshots(pending, "chat-body-sending-" + language)
                pending.visible = false
            })
        }
    }
}

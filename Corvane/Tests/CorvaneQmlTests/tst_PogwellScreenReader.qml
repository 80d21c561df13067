import QtQuick
import QtTest
import Corvane
import CorvaneTest

// What a screen reader reads of the assistant overlay, with the toolkit's bridge on a private
// accessibility bus, in both languages: the pet, its bubble, the pill, the panel (empty, with a
// reply, its card and open thinking, and without an assistant) name every control in words of
// the language with states that match; the send button reads as unavailable with nothing to send;
// the thinking disclosure tells whether it is open; a reply that arrives is announced, a stopped
// wait is not.
Item {
    id: stage
    width: 960
    height: 712

    Component {
        id: sceneComponent
        PogwellKeyboardScene {}
    }

    TestCase {
        id: testCase
        name: "PogwellScreenReader"
        when: windowShown

        // The fixture's question and reply, its model's name, and the field's placeholder, which
        // names the assistant in Latin letters in both languages.
        readonly property var shownNames: ["Tell me a joke", "Why did the disk blush? It saw the cache.",
            "Thinking it over.", "Open Monitor", "M", "Mr. Tovik", "Hello there"]
        readonly property string answer: "Why did the disk blush? It saw the cache."

        function initTestCase() {
            verify(AccessibilityAudit.startEvents(), "assistive technology is on")
            AccessibilityAudit.stopEvents()
        }

        function init() {
            UsageGuideState.skip()
            ShellCommands.guidePresented = false
            AppNavigator.assistantPanelOpen = false
            CVTheme.reduceMotion = true
        }

        function cleanup() {
            AccessibilityAudit.stopEvents()
            AppNavigator.assistantPanelOpen = false
            wait(0)
            TestEnvironment.removeDefault("app.language")
            CVTheme.reduceMotion = false
        }

        function makeScene(configured) {
            const scene = createTemporaryObject(sceneComponent, stage, {configured: configured})
            verify(scene)
            if (configured)
                tryVerify(() => scene.overlay.petLayer.item !== null)
            return scene
        }

        function panel(scene) {
            return findChild(scene.overlay, "chatPanel")
        }

        function named(scene, name) {
            const found = scene.shownInPanel(name)
            verify(found, name)
            return found
        }

        function audit(scene, language, state) {
            waitForRendering(stage)
            compare(AccessibilityAudit.problems(scene), [], language + " " + state)
            compare(AccessibilityAudit.treeProblems(stage.Window.contentItem, language, shownNames),
                    [], language + " " + state)
        }

        function ask(scene) {
            scene.overlay.model.openChat()
            tryVerify(() => panel(scene) !== null)
            named(scene, "chatBody").draft = "Tell me a joke"
            named(scene, "composerField").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => PogwellFixture.awaitsReply(), 3000, "the question was sent")
        }

        function test_theOverlayReadsInTheInterfaceLanguage_data() {
            return [{tag: "en", language: "en"}, {tag: "zh-Hans", language: "zh-Hans"}]
        }

        function test_theOverlayReadsInTheInterfaceLanguage(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            const name = L10n.string("pet.skin.knight")
            const scene = makeScene(true)
            audit(scene, data.language, "docked")
            const pet = AccessibilityAudit.describe(scene.overlay.petLayer.item.petControl)
            compare(pet.roleName, "Button")
            compare(pet.name, name)
            verify(pet.focusable, "the pet is a Tab stop")

            PogwellFixture.say("Hello there")
            tryVerify(() => findChild(scene.overlay, "speechBubble") !== null)
            audit(scene, data.language, "bubble")
            compare(AccessibilityAudit.describe(findChild(scene.overlay, "speechBubble")).name,
                    L10n.format("pogwell.a11y.says", [name, "Hello there"]))
            PogwellFixture.say("")

            scene.overlay.model.collapseChat()
            tryVerify(() => scene.overlay.petLayer.item.pillControl !== null)
            audit(scene, data.language, "pill")
            const pill = AccessibilityAudit.describe(scene.overlay.petLayer.item.pillControl)
            compare(pill.name, L10n.format("pogwell.a11y.pill", [name]))
            verify(pill.focusable, "the pill is a Tab stop")

            scene.overlay.model.openChat()
            tryVerify(() => panel(scene) !== null)
            audit(scene, data.language, "empty chat")
            // Nothing to send: the button is there but unavailable.
            const send = named(scene, "sendButton")
            compare(AccessibilityAudit.describe(send).roleName, "Button")
            const idle = AccessibilityAudit.describe(send)
            verify(!send.enabled)
            compare(idle.description, L10n.string("pogwell.a11y.nothing_to_send"),
                    "the send button says why it does nothing")
            named(scene, "chatBody").draft = "Tell me a joke"
            verify(send.enabled)
            compare(AccessibilityAudit.describe(send).description, "")
            compare(AccessibilityAudit.describe(named(scene, "composerField")).roleName,
                    "EditableText")

            named(scene, "composerField").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => PogwellFixture.awaitsReply(), 3000, "the question was sent")
            verify(PogwellFixture.reply(answer, "Thinking it over.", "Open Monitor"))
            tryVerify(() => scene.shownInPanel("thinkingToggle") !== null)
            audit(scene, data.language, "reply")
            const toggle = named(scene, "thinkingToggle")
            for (const open of [false, true]) {
                const facts = AccessibilityAudit.describe(toggle)
                compare(facts.name, L10n.string("chat.thinking"))
                compare(facts.checkable, true)
                compare(facts.checked, open, "the disclosure tells whether it is open")
                compare(facts.description, L10n.string(open ? "a11y.expanded" : "a11y.collapsed"))
                if (!open) {
                    toggle.toggled(true)
                    tryVerify(() => named(scene, "thinkingText").visible)
                }
            }
            audit(scene, data.language, "open thinking")
            compare(AccessibilityAudit.describe(named(scene, "actionButton")).name,
                    L10n.format("pogwell.a11y.action",
                                [named(scene, "actionButton").title, "Open Monitor"]))
        }

        function test_withoutAnAssistantThePanelLeadsToSettings_data() {
            return [{tag: "en", language: "en"}, {tag: "zh-Hans", language: "zh-Hans"}]
        }

        function test_withoutAnAssistantThePanelLeadsToSettings(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            const scene = makeScene(false)
            scene.overlay.model.openChat()
            tryVerify(() => panel(scene) !== null)
            audit(scene, data.language, "setup")
            const setup = AccessibilityAudit.describe(named(scene, "setupButton"))
            compare(setup.roleName, "Button")
            compare(setup.name, named(scene, "setupButton").title)
            compare(setup.description, L10n.string("chat.setup_api_detail"))
        }

        function test_aReplyIsAnnounced_data() {
            return [{tag: "en", language: "en"}, {tag: "zh-Hans", language: "zh-Hans"}]
        }

        function test_aReplyIsAnnounced(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            const scene = makeScene(true)
            ask(scene)
            verify(AccessibilityAudit.startEvents())
            verify(PogwellFixture.reply(answer))
            tryVerify(() => !scene.overlay.model.chat.isSending)
            const told = L10n.format("pogwell.a11y.reply", [L10n.string("pet.skin.knight"), answer])
            tryVerify(() => AccessibilityAudit.announcements().indexOf(told) >= 0, 2000,
                      "announced: " + AccessibilityAudit.announcements())
            const alert = AccessibilityAudit.events().find(event => event.name === told)
            verify(alert, "an event carries the reply")
            compare(alert.roleName, "AlertMessage")

            // Asked again and stopped: nothing arrived, so nothing is told.
            ask(scene)
            AccessibilityAudit.startEvents()
            scene.overlay.model.chat.stop()
            tryVerify(() => !scene.overlay.model.chat.isSending)
            wait(100)
            const replied = L10n.format("pogwell.a11y.reply", [L10n.string("pet.skin.knight"), ""])
            compare(AccessibilityAudit.announcements().filter(text => text.startsWith(replied)), [],
                    "a stopped wait is not announced")
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Corvane
import CorvaneTest

// The assistant overlay with the keyboard alone, over a page with one control and the real chat
// session (the model answers through the fixture): opening the chat by its shortcut, from the pet
// or from the pill puts the focus on the message field (the Settings button without an assistant),
// Tab reaches every control of the panel in reading order with its ring, Escape and the close
// button give the focus back where it was, a collapse hands it to the pill; snapshots of the rings.
Item {
    id: stage
    width: 640
    height: 500 - 48

    Component {
        id: sceneComponent
        PogwellKeyboardScene {}
    }

    Component {
        id: sheetComponent
        Item {
            property alias popup: popup

            Popup {
                id: popup
                property alias field: field
                modal: true
                focus: true
                CVButton {
                    id: field
                    title: L10n.string("common.close")
                }
            }

            CVSheetFocus {
                popup: popup
                first: field
            }
        }
    }

    FocusSnapshotCase {
        id: testCase
        name: "PogwellKeyboard"
        // The fixture's question and reply, its model's name, and the field's placeholder, which
        // names the assistant in Latin letters in both languages.
        shownNames: ["Tell me a joke", "Why did the disk blush? It saw the cache.", "M",
            "Mr. Tovik", "Open Monitor"]

        function init() {
            UsageGuideState.skip()
            ShellCommands.guidePresented = false
            AppNavigator.assistantPanelOpen = false
            TestEnvironment.removeDefault("pet.drag.x")
            TestEnvironment.removeDefault("pet.drag.y")
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function cleanup() {
            AppNavigator.assistantPanelOpen = false
            wait(0)
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 640
            stage.height = 500 - 48
        }

        function makeScene(configured) {
            const scene = createTemporaryObject(sceneComponent, stage, {configured: configured})
            verify(scene)
            if (configured)
                tryVerify(() => scene.overlay.petLayer.item !== null)
            waitForRendering(stage)
            return scene
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        function panel(scene) {
            return findChild(scene.overlay, "chatPanel")
        }

        function named(scene, name) {
            const found = scene.shownInPanel(name)
            verify(found, name)
            return found
        }

        function pet(scene) {
            return scene.overlay.petLayer.item.petControl
        }

        // Presses Tab until `item` has focus.
        function tabTo(item) {
            for (let press = 0; press < 40; ++press) {
                keyClick(Qt.Key_Tab)
                if (focused() === item)
                    return item
            }
            fail("Tab never reached " + item.objectName)
        }

        function expectFocusOn(item, what) {
            tryVerify(() => focused() === item, 2000, what + " has the focus")
            verify(FocusRingProbe.showsRing(item), what + " shows its ring")
        }

        // Asks a question by the keyboard and lets the model answer it.
        function converse(scene, thinking, action) {
            scene.overlay.model.openChat()
            tryVerify(() => panel(scene) !== null)
            const field = named(scene, "composerField")
            expectFocusOn(field, "the message field")
            named(scene, "chatBody").draft = "Tell me a joke"
            keyClick(Qt.Key_Return)
            tryVerify(() => PogwellFixture.awaitsReply(), 3000, "the question was sent")
            verify(PogwellFixture.reply("Why did the disk blush? It saw the cache.", thinking, action))
            tryVerify(() => !scene.overlay.model.chat.isSending)
            tryVerify(() => findChild(panel(scene), "copyButton") !== null)
            waitForRendering(stage)
        }

        function test_openingPutsTheFocusOnTheFirstUsefulControl_data() {
            return [
                {tag: "shortcut", configured: true, way: "shortcut", first: "composerField"},
                {tag: "from the pet", configured: true, way: "pet", first: "composerField"},
                {tag: "from the pill", configured: true, way: "pill", first: "composerField"},
                {tag: "without an assistant", configured: false, way: "shortcut",
                 first: "setupButton"}
            ]
        }

        // Each way in, and Escape back out to where the focus was.
        function test_openingPutsTheFocusOnTheFirstUsefulControl(data) {
            const scene = makeScene(data.configured)
            let origin = scene.pageButton
            origin.forceActiveFocus(Qt.TabFocusReason)
            if (data.way === "shortcut") {
                keySequence("Ctrl+Shift+M")
            } else if (data.way === "pet") {
                origin = tabTo(pet(scene))
                verify(FocusRingProbe.showsRing(origin), "the pet shows its ring")
                keyClick(Qt.Key_Return)
            } else {
                scene.overlay.model.collapseChat()
                tryVerify(() => scene.overlay.petLayer.item.pillControl !== null)
                const control = tabTo(scene.overlay.petLayer.item.pillControl)
                verify(FocusRingProbe.showsRing(control), "the pill shows its ring")
                keyClick(Qt.Key_Return)
                // The pill goes with the panel's arrival; the focus falls back to the pet.
                origin = pet(scene)
            }
            tryVerify(() => panel(scene) !== null, 2000, "the panel opens")
            const first = named(scene, data.first)
            expectFocusOn(first, data.first)
            const path = TestEnvironment.snapshotPath(
                ["pogwell-focus-open", data.way, data.configured ? "ready" : "setup"].join("-")
                + ".png")
            grabImage(stage).save(path)
            verify(TestEnvironment.isNonEmptyFile(path))

            keyClick(Qt.Key_Escape)
            tryVerify(() => panel(scene) === null, 2000, "Escape closes the panel")
            verify(!AppNavigator.assistantPanelOpen)
            expectFocusOn(origin, "the control the chat was opened from")
        }

        // As the command palette does: a sheet closes, giving its focus back a moment later, and
        // its command opens the chat in the same turn.
        function test_aSheetThatOpensTheChatLeavesTheFocusInIt() {
            const scene = makeScene(true)
            scene.pageButton.forceActiveFocus(Qt.TabFocusReason)
            const sheet = createTemporaryObject(sheetComponent, scene)
            sheet.popup.open()
            tryVerify(() => sheet.popup.opened)
            tryVerify(() => focused() === sheet.popup.field, 2000, "the sheet has the focus")
            sheet.popup.close()
            AppNavigator.assistantPanelOpen = true
            tryVerify(() => panel(scene) !== null)
            wait(50)
            expectFocusOn(named(scene, "composerField"), "the message field")
            keyClick(Qt.Key_Escape)
            tryVerify(() => panel(scene) === null)
            expectFocusOn(scene.pageButton, "the control the sheet came from")
        }

        function test_tabReachesEveryControlInReadingOrder_data() {
            return [{tag: "smallest", width: 640, height: 500 - 48},
                    {tag: "large", width: 1600, height: 1000 - 48}]
        }

        function test_tabReachesEveryControlInReadingOrder(data) {
            stage.width = data.width
            stage.height = data.height
            const scene = makeScene(true)
            scene.pageButton.forceActiveFocus(Qt.TabFocusReason)
            converse(scene, "The disk joke is the safest one.", "Open Monitor")
            named(scene, "chatBody").draft = "And another"
            waitForRendering(stage)

            const root = panel(scene)
            compare(AccessibilityAudit.focusProblems(root), [], "forwards")
            compare(AccessibilityAudit.focusProblems(root, [], true), [], "backwards")
            const reached = AccessibilityAudit.tabChain(root).filter(stop => stop.inRoot)
                                                             .map(stop => stop.item)
            const order = ["panelMenuButton", "panelCollapseButton", "panelCloseButton",
                           "copyButton", "actionButton", "thinkingToggle", "composerField",
                           "sendButton"].map(name => named(scene, name))
            const at = order.map(item => reached.indexOf(item))
            for (let index = 0; index < order.length; ++index)
                verify(at[index] >= 0, order[index].objectName + " is a Tab stop")
            // The walk starts on the field: from there on the order runs round.
            const start = at[6]
            const rotated = at.map(position => (position - start + reached.length) % reached.length)
            const header = rotated.slice(0, 6)
            verify(header.every((position, index) => index === 0 || position > header[index - 1]),
                   "header, reply, card and thinking in reading order: " + at)
            compare(rotated[6], 0)
            compare(rotated[7], 1, "the send button comes after the field")
            // Tab leaves the field rather than typing into it.
            compare(named(scene, "chatBody").draft, "And another")
        }

        function test_theEmptyChatReachesItsPrompts() {
            const scene = makeScene(true)
            scene.overlay.model.openChat()
            tryVerify(() => panel(scene) !== null)
            expectFocusOn(named(scene, "composerField"), "the message field")
            const reached = AccessibilityAudit.tabChain(panel(scene)).map(stop => stop.item)
            const chips = findChild(panel(scene), "exampleChips")
            verify(chips)
            const prompts = []
            for (let row = 0; row < chips.children.length; ++row) {
                const chipsInRow = chips.children[row].children
                for (let index = 0; index < chipsInRow.length; ++index) {
                    const chip = chipsInRow[index]
                    if (chip.objectName.startsWith("chip_")) {
                        verify(reached.indexOf(chip) >= 0, chip.objectName + " is a Tab stop")
                        compare(chip.help, L10n.string("chat.chip." + ["slow", "space", "apps", "check"][prompts.length] + ".text"))
                        prompts.push(chip.title)
                    }
                }
            }
            compare(prompts, ["slow", "space", "apps", "check"].map(key => L10n.string("chat.chip." + key)),
                    "the session's prompts in their order")
            compare(AccessibilityAudit.focusProblems(panel(scene)), [])
        }

        // The keys of the controls: Space on the thinking disclosure opens it and Left closes it;
        // the panel's menu opens, Escape closes it alone; collapsing by the keyboard hands the
        // focus to the pill; the close button gives it back; Escape on the pet closes the chat.
        function test_theControlsWorkFromTheKeyboard() {
            const scene = makeScene(true)
            scene.pageButton.forceActiveFocus(Qt.TabFocusReason)
            converse(scene, "Thinking it over.", "")
            const toggle = tabTo(named(scene, "thinkingToggle"))
            const text = () => findChild(named(scene, "thinking"), "thinkingText")
            verify(!text().visible)
            keyClick(Qt.Key_Space)
            tryVerify(() => text().visible, 2000, "Space opens the thinking")
            compare(focused(), toggle, "the disclosure keeps the focus")
            keyClick(Qt.Key_Left)
            tryVerify(() => !text().visible, 2000, "Left closes it")

            const menuButton = tabTo(named(scene, "panelMenuButton"))
            keyClick(Qt.Key_Space)
            const menu = findChild(panel(scene), "panelMenu")
            tryVerify(() => menu.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            verify(panel(scene) !== null, "Escape closed the menu alone")
            tryVerify(() => focused() === menuButton, 2000, "the menu gives the focus back: " + focused())

            tabTo(named(scene, "panelCollapseButton"))
            keyClick(Qt.Key_Return)
            tryVerify(() => scene.overlay.model.showPill)
            const pill = scene.overlay.petLayer.item.pillControl
            verify(pill)
            expectFocusOn(pill, "the pill")
            keyClick(Qt.Key_Space)
            tryVerify(() => panel(scene) !== null)
            expectFocusOn(named(scene, "composerField"), "the message field")
            tabTo(named(scene, "panelCloseButton"))
            keyClick(Qt.Key_Return)
            tryVerify(() => panel(scene) === null)
            expectFocusOn(scene.pageButton, "the page's control, where the chat began")

            // Escape on the pet, outside the open panel, closes the chat too.
            keySequence("Ctrl+Shift+M")
            tryVerify(() => panel(scene) !== null)
            const petControl = tabTo(pet(scene))
            verify(panel(scene) !== null, "Tab out of the panel leaves it open")
            keyClick(Qt.Key_Escape)
            tryVerify(() => panel(scene) === null)
            compare(focused(), petControl, "the focus stays on the pet")
        }

        // Saves pogwell-focus-<control>-<language>-<appearance>-<size>.png.
        function test_focusRingSnapshots() {
            const scene = makeScene(true)
            saveFocusSnapshots(stage, "pogwell-focus-pet", () => pet(scene))
            scene.overlay.model.collapseChat()
            saveFocusSnapshots(stage, "pogwell-focus-pill",
                               () => scene.overlay.petLayer.item.pillControl)
            converse(scene, "Thinking it over.", "Open Monitor")
            saveFocusSnapshots(stage, "pogwell-focus-close", () => named(scene, "panelCloseButton"))
            saveFocusSnapshots(stage, "pogwell-focus-copy", () => named(scene, "copyButton"))
            saveFocusSnapshots(stage, "pogwell-focus-action", () => named(scene, "actionButton"))
        }

        function test_setupFocusRingSnapshots() {
            const scene = makeScene(false)
            scene.overlay.model.openChat()
            tryVerify(() => panel(scene) !== null)
            saveFocusSnapshots(stage, "pogwell-focus-setup", () => named(scene, "setupButton"))
        }
    }
}

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The mascot overlay over a page: the docked pet, the bubble, the pill and the chat panel, presses
// on the panel, the window menu's shortcut, and snapshots in both languages and appearances.
Item {
    id: stage
    width: 960
    height: 760

ComponentTestCase {
    id: testCase
    name: "PogwellOverlay"

    Component {
        id: sceneComponent
        Item {
            id: scene
            property alias overlay: overlay
            property alias page: page
            property bool configured: true
            width: 960
            height: 760

            Rectangle {
                anchors.fill: parent
                color: CVTheme.content
            }

            MouseArea {
                id: page
                property int presses: 0
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onPressed: presses += 1
            }

            PogwellOverlay {
                id: overlay
                anchors.fill: parent
                model: PogwellFixture.makeModel(scene.configured)
                isOpen: AppNavigator.assistantPanelOpen
                onOpenRequested: open => AppNavigator.assistantPanelOpen = open
                reduceMotion: true
            }

            ShellShortcuts {}
        }
    }

    function init() {
        UsageGuideState.skip()
        ShellCommands.guidePresented = false
        AppNavigator.assistantPanelOpen = false
        TestEnvironment.removeDefault("pet.drag.x")
        TestEnvironment.removeDefault("pet.drag.y")
        verify(TestEnvironment.setDefault("app.language", "en"))
        verify(TestEnvironment.setDefault("app.appearance", "light"))
    }

    function cleanup() {
        AppNavigator.assistantPanelOpen = false
        TestEnvironment.removeDefault("app.appearance")
    }

    function makeScene() {
        const scene = createTemporaryObject(sceneComponent, stage)
        verify(scene)
        tryVerify(() => scene.overlay.petLayer.item !== null)
        return scene
    }

    function makeUnconfiguredScene() {
        const scene = createTemporaryObject(sceneComponent, stage, { configured: false })
        verify(scene)
        verify(!scene.overlay.model.shouldShowPet)
        return scene
    }

    function popup(scene, name) {
        return findChild(scene.overlay, name)
    }

    function test_docked_pet_and_first_placement() {
        const scene = makeScene()
        const pet = findChild(scene.overlay, "petElement")
        verify(pet)
        fuzzyCompare(pet.x + pet.width, 960 - 12, 1e-6)
        fuzzyCompare(pet.y + pet.height, 760 - 12 - 76, 1e-6)
        compare(PogwellFixture.petStarts > 0, true)
        // A click beside the pet reaches the page.
        mouseClick(scene, 100, 100)
        compare(scene.page.presses, 1)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // The drag reaches the pet's body as it goes, the release leaves it at rest with the
    // release's swing, and a reset stills even that.
    function test_a_drag_reaches_the_pet_body() {
        const scene = makeScene()
        const pet = findChild(scene.overlay, "petElement")
        const body = findChild(pet, "petArtwork")
        verify(body)
        const ends = createTemporaryObject(spyComponent, testCase, { target: pet, signalName: "dragEnded" })
        const start = pet.mapToItem(scene, pet.width / 2, pet.height / 2)
        mousePress(scene, start.x, start.y)
        for (const step of [Qt.size(-20, -6), Qt.size(-60, -20)]) {
            mouseMove(scene, start.x + step.width, start.y + step.height)
            compare(body.dragMotion.isActive, true, "while dragging")
            compare(body.dragMotion.translation, step)
        }
        mouseRelease(scene, start.x - 60, start.y - 20)
        compare(ends.count, 1)
        const release = ends.signalArguments[0][0]
        compare(release.translation, Qt.size(-60, -20))
        compare(release.isActive, false)
        compare(body.dragMotion.isActive, false)
        compare(body.dragMotion.translation, Qt.size(0, 0), "the pet was put down where it went")
        compare(body.dragMotion.velocity, release.velocity)
        fuzzyCompare(pet.x + pet.width, 960 - 12 - 60, 1e-6)

        scene.overlay.petLayer.item.resetPosition()
        compare(body.dragMotion.velocity, Qt.size(0, 0))
        compare(body.dragMotion.isActive, false)
    }

    function test_press_on_panel_stays_on_panel() {
        const scene = makeScene()
        const pet = findChild(scene.overlay, "petElement")
        mouseClick(pet, pet.width / 2, pet.height / 2)
        tryVerify(() => AppNavigator.assistantPanelOpen)
        const panel = popup(scene, "chatPanel")
        verify(panel)
        tryCompare(panel, "opacity", 1)
        const before = scene.page.presses
        // Under the header, where the body lies, and on the header's title.
        mousePress(panel, panel.width / 2, panel.height - 40)
        mouseRelease(panel, panel.width / 2, panel.height - 40)
        mouseClick(panel, 40, 28)
        compare(scene.page.presses, before)
        verify(AppNavigator.assistantPanelOpen, "a click on the header does nothing")
    }

    function test_shortcut_opens_and_closes_the_panel() {
        const scene = makeScene()
        verify(!popup(scene, "chatPanel"))
        keySequence("Ctrl+Shift+M")
        tryCompare(AppNavigator, "assistantPanelOpen", true)
        tryVerify(() => popup(scene, "chatPanel") !== null)
        verify(scene.overlay.model.isOpen)
        keySequence("Ctrl+Shift+M")
        tryVerify(() => popup(scene, "chatPanel") === null)
        verify(!scene.overlay.model.isOpen)
    }

    function test_escape_closes_the_panel() {
        const scene = makeScene()
        const pet = findChild(scene.overlay, "petElement")
        for (const inComposer of [false, true]) {
            mouseClick(pet, pet.width / 2, pet.height / 2)
            tryVerify(() => popup(scene, "chatPanel") !== null)
            if (inComposer) {
                const field = findChild(popup(scene, "chatPanel"), "composerField")
                field.forceActiveFocus()
                verify(field.activeFocus)
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => popup(scene, "chatPanel") === null, 1000,
                      "Escape closes the panel, focus in composer: " + inComposer)
            verify(!AppNavigator.assistantPanelOpen)
            verify(!scene.overlay.model.showPill)
        }
    }

    function test_opening_without_an_assistant_shows_the_setup_panel() {
        const scene = makeUnconfiguredScene()
        wait(50)
        verify(scene.overlay.petLayer.item === null, "no pet without an endpoint")
        keySequence("Ctrl+Shift+M")
        tryVerify(() => popup(scene, "chatPanel") !== null)
        const panel = popup(scene, "chatPanel")
        const frame = scene.overlay.model.panelFrame
        compare(panel.parent.x, frame.x)
        verify(frame.x >= 12 && frame.y >= 12)
        verify(frame.x + frame.width <= scene.width - 12 && frame.y + frame.height <= scene.height - 12)
        compare(findChild(panel, "greeting").text, L10n.string("chat.empty_need_api"))
        const setup = findChild(panel, "setupButton")
        verify(setup && setup.visible)
        inEachLook({}, look => {
            wait(50)
            waitForRendering(scene)
            const path = TestEnvironment.snapshotPath("pogwell-setup-" + look.label + ".png")
            grabImage(scene).save(path)
            verify(TestEnvironment.isNonEmptyFile(path))
            compare(TestEnvironment.languageProblems(scene, look.language), [],
                    path + ": texts not in the interface language")
        })
        mouseClick(setup)
        compare(AppNavigator.route, AppNavigator.Settings)
        tryVerify(() => popup(scene, "chatPanel") === null)
        verify(!AppNavigator.assistantPanelOpen)
        verify(scene.overlay.petLayer.item === null)
        AppNavigator.route = AppNavigator.Monitor
    }

    function test_name_matches_the_pet_settings_in_each_language() {
        const scene = makeScene()
        for (const [language, name] of [["en", "Mr. Tovik"], ["zh-Hans", "Tovik 先生"]]) {
            verify(TestEnvironment.setDefault("app.language", language))
            scene.overlay.model.openChat()
            tryVerify(() => popup(scene, "chatPanel") !== null)
            tryCompare(findChild(scene.overlay, "panelName"), "text", name)
            scene.overlay.model.collapseChat()
            tryVerify(() => popup(scene, "statePill") !== null)
            tryCompare(findChild(scene.overlay, "pillName"), "text", name)
        }
        scene.overlay.model.closeChat()
    }

    function test_pet_tooltip_stays_inside_the_overlay() {
        const scene = makeScene()
        const pet = findChild(scene.overlay, "petElement")
        // Docked (room above) and dragged to the top-left corner (none above).
        for (const drag of [Qt.size(0, 0), Qt.size(-5000, -5000)]) {
            scene.overlay.model.endDrag(drag)
            mouseMove(scene, 1, 1)
            const tip = findChild(scene.overlay, "petToolTip")
            tryVerify(() => !tip.visible)
            mouseMove(pet, pet.width / 2, pet.height / 2)
            tryVerify(() => tip.opened, 3000)
            const top = pet.y + tip.y
            const left = pet.x + tip.x
            verify(top >= 0 && top + tip.height <= scene.height, "tooltip top " + top)
            verify(left >= 12 && left + tip.width <= scene.width - 12, "tooltip left " + left)
            verify(top + tip.height <= pet.y || top >= pet.y + pet.height, "tooltip clear of the pet")
            // The window's popup layer holds the open tooltips.
            const shown = Array.from(tip.background.parent.parent.children).filter(item => item.visible)
            compare(shown.length, 1, "only the overlay's own tooltip shows, not the pet view's")
        }
        for (const [language, appearance] of [["en", "dark"], ["zh-Hans", "light"]]) {
            verify(TestEnvironment.setDefault("app.language", language))
            verify(TestEnvironment.setDefault("app.appearance", appearance))
            wait(50)
            waitForRendering(scene)
            const path = TestEnvironment.snapshotPath(
                ["pogwell-tooltip", language, appearance].join("-") + ".png")
            grabImage(scene).save(path)
            verify(TestEnvironment.isNonEmptyFile(path))
            compare(TestEnvironment.languageProblems(scene, language), [],
                    path + ": texts not in the interface language")
        }
        mouseMove(scene, 1, 1)
    }

    function test_collapse_close_and_pill() {
        const scene = makeScene()
        scene.overlay.model.toggleChat()
        tryVerify(() => popup(scene, "chatPanel") !== null)
        mouseClick(findChild(scene.overlay, "panelCollapseButton"))
        tryVerify(() => popup(scene, "statePill") !== null)
        verify(!AppNavigator.assistantPanelOpen)
        PogwellFixture.say("Hello there")
        compare(scene.overlay.petLayer.item.popup, "pill", "the pill takes precedence")
        const pill = popup(scene, "statePill")
        mouseClick(pill, pill.width / 2, pill.height / 2)
        tryVerify(() => scene.overlay.model.isOpen)
        verify(!scene.overlay.model.showPill)
        tryVerify(() => popup(scene, "chatPanel") !== null)
        mouseClick(findChild(scene.overlay, "panelCloseButton"))
        tryVerify(() => popup(scene, "chatPanel") === null)
        verify(!scene.overlay.model.showPill)
    }

    function test_panel_menu_entries() {
        const scene = makeScene()
        scene.overlay.model.openChat()
        tryVerify(() => popup(scene, "chatPanel") !== null)
        const button = findChild(scene.overlay, "panelMenuButton")
        mouseClick(button)
        const menu = findChild(scene.overlay, "panelMenu")
        tryVerify(() => menu.opened)
        compare(menu.entries.map(entry => entry.item),
                ["header.intensity", "intensity.light", "intensity.standard", "intensity.deep",
                 "header.model", "model", "divider", "reset"])
        compare(menu.entries[5].title, "M")
        // Only the current intensity is checked; headers and the model line are not choices.
        for (const row of [{ item: "intensity.standard", enabled: true, checked: true },
                           { item: "intensity.deep", enabled: true, checked: false },
                           { item: "header.model", enabled: false, checked: false },
                           { item: "reset", enabled: true, checked: false }]) {
            const entry = findChild(menu, "menu_" + row.item)
            verify(entry, row.item)
            compare(entry.enabled, row.enabled, row.item)
            compare(entry.checkable, true, row.item)
            compare(entry.checked, row.checked, row.item)
        }
        menu.close()
    }

    // The pet's menu offers plain choices: each enabled, none with a check mark to toggle.
    function test_pet_menu_entries() {
        const scene = makeScene()
        const pet = findChild(scene.overlay, "petElement")
        mouseClick(pet, pet.width / 2, pet.height / 2, Qt.RightButton)
        const menu = findChild(scene.overlay, "petMenu")
        tryVerify(() => menu.opened)
        compare(menu.entries.map(entry => entry.title), ["Open chat", "Reset position", "Pet settings…"])
        for (const item of ["open", "reset", "settings"]) {
            const entry = findChild(menu, "menu_" + item)
            verify(entry, item)
            compare(entry.enabled, true, item)
            compare(entry.checkable, false, item)
        }
        menu.close()
        verify(!AppNavigator.assistantPanelOpen, "a right click leaves the chat closed")
    }

    function test_bubble_lines() {
        const scene = makeScene()
        PogwellFixture.say("Hi!")
        tryVerify(() => popup(scene, "speechBubble") !== null)
        let bubble = popup(scene, "speechBubble")
        compare(bubble.label.lineCount, 1)
        verify(bubble.label.width < 302)
        const longLine = "The disk is almost full and several caches have grown large; "
        PogwellFixture.say(longLine.repeat(12))
        tryVerify(() => popup(scene, "speechBubble").label.width === 302)
        bubble = popup(scene, "speechBubble")
        compare(bubble.label.lineCount, 6)
        verify(bubble.label.truncated)
        scene.overlay.model.openChat()
        tryVerify(() => popup(scene, "speechBubble") === null)
    }

    // Overlay sizes of windows of 640 × 452, 960 × 760 and 1600 × 1000 under the 48-high bar.
    function test_snapshots() {
        const scene = makeScene()
        const states = [
            { name: "docked", prepare: () => {} },
            { name: "bubble", prepare: language => PogwellFixture.say(language === "en"
                ? "Your disk has 12 GB of caches that can be cleaned."
                : "磁盘上有 12 GB 缓存可以清理。") },
            { name: "pill", prepare: () => scene.overlay.model.collapseChat() },
            { name: "panel", prepare: () => scene.overlay.model.openChat() },
        ]
        for (const size of [Qt.size(640, 404), Qt.size(960, 712), Qt.size(1600, 952)]) {
            stage.width = size.width
            stage.height = size.height
            scene.width = size.width
            scene.height = size.height
            scene.overlay.model.resetPosition()
            for (const language of ["en", "zh-Hans"])
                snapshotStates(scene, states, size, language)
        }
        scene.overlay.model.closeChat()
        stage.width = 960
        stage.height = 760
    }

    function snapshotStates(scene, states, size, language) {
        verify(TestEnvironment.setDefault("app.language", language))
        for (const state of states) {
            scene.overlay.model.closeChat()
            PogwellFixture.say("")
            state.prepare(language)
            for (const appearance of ["light", "dark"]) {
                verify(TestEnvironment.setDefault("app.appearance", appearance))
                wait(50)
                waitForRendering(scene)
                const image = grabImage(scene)
                const path = TestEnvironment.snapshotPath(
                    ["pogwell", size.width + "x" + size.height, state.name, language,
                     appearance].join("-") + ".png")
                image.save(path)
                verify(TestEnvironment.isNonEmptyFile(path))
                compare(TestEnvironment.languageProblems(scene, language), [],
                        path + ": texts not in the interface language")
            }
        }
    }
}
}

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

TestCase {
    id: testCase
    name: "PogwellOverlay"
    when: windowShown

    Component {
        id: sceneComponent
        Item {
            id: scene
            property alias overlay: overlay
            property alias page: page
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
                model: PogwellFixture.makeModel()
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
    }

    function makeScene() {
        const scene = createTemporaryObject(sceneComponent, stage)
        verify(scene)
        tryVerify(() => scene.overlay.petLayer.item !== null)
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
        menu.close()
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
        for (const language of ["en", "zh-Hans"]) {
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
                        ["pogwell", state.name, language, appearance].join("-") + ".png")
                    image.save(path)
                    verify(TestEnvironment.isNonEmptyFile(path))
                }
            }
        }
        scene.overlay.model.closeChat()
    }
}
}

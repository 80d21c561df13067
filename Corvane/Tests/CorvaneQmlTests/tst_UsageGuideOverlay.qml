import QtQuick
import Corvane
import CorvaneTest

ComponentTestCase {
    id: testCase
    name: "UsageGuideOverlay"

    Component {
        id: mainScene
        MainWindow {
            width: 960
            height: 760
            ContentView {
                anchors.fill: parent
            }
        }
    }

    readonly property string seenKey: "corvane.usageGuide.v1.seen"

    function init() {
        AppNavigator.route = AppNavigator.Cleanup
        verify(TestEnvironment.setDefault("app.language", "en"))
        UsageGuideState.replay()
    }

    function cleanup() {
        UsageGuideState.skip()
        TestEnvironment.removeDefault("app.appearance")
        verify(TestEnvironment.setDefault("app.language", "en"))
    }

    function makeWindow() {
        // Parented, so that the collector never deletes it: a parentless window can be swept while
        // its own destruction runs handlers, which crashes Qt 6.4.
        const window = createTemporaryObject(mainScene, testCase)
        window.show()
        waitForRendering(window.contentItem)
        window.requestActivate()
        tryVerify(() => window.active)
        return window
    }

    function child(parent, name) {
        const found = findChild(parent.contentItem ?? parent, name)
        verify(found, name)
        return found
    }

    function command(id) {
        // qmllint disable type
        return ShellCommands.commands.find(entry => entry.id === id)
        // qmllint enable type
    }

    function test_theGuideHoldsTheWindowWhileItShows() {
        const window = makeWindow()
        const guide = child(window, "usageGuide")
        verify(guide.visible)
        verify(!child(window, "mainLayer").enabled)
        verify(ShellCommands.guidePresented)
        for (const id of ["settings", "palette", "refresh", "search", "vavavo", "page.cleanup"])
            verify(!command(id).enabled, id)
        for (const id of ["about", "guide"])
            verify(command(id).enabled, id)

        // A click on a tab and the palette's notification do nothing.
        const tab = child(window, "tab_3")
        mouseClick(tab)
        compare(AppNavigator.route, AppNavigator.Cleanup)
        TestEnvironment.post("Corvane.OpenCommandPalette")
        wait(50)
        verify(!child(window, "contentView").commandPalettePresented)
        keySequence("Ctrl+4")
        compare(AppNavigator.route, AppNavigator.Cleanup)
    }

    // The guide keeps the keyboard: Tab and Shift+Tab go round its own controls, each with its
    // ring, on every step, and never reach the window's buttons or the page behind it.
    function test_tabStaysInsideTheGuide() {
        const window = makeWindow()
        const guide = child(window, "usageGuide")
        tryVerify(() => child(window, "usageGuide.next").activeFocus, 2000,
                  "the primary button has the focus when the guide shows")
        for (let step = 0; step < 5; ++step) {
            waitForRendering(window.contentItem)
            for (const backwards of [false, true]) {
                const chain = AccessibilityAudit.tabChain(guide, backwards)
                verify(chain.length >= 2, chain.map(stop => stop.label))
                for (const stop of chain) {
                    verify(stop.inRoot, "step " + step + ": Tab left the guide for " + stop.label)
                    verify(stop.focusRing && stop.onScreen, "step " + step + ": " + stop.label)
                }
            }
            compare(AccessibilityAudit.focusProblems(guide), [], "step " + step)
            if (step < 4)
                UsageGuideState.next()
        }
        keyClick(Qt.Key_Escape)
        tryVerify(() => !UsageGuideState.isPresented)
    }

    function test_stepsCounterAndButtons() {
        const window = makeWindow()
        const back = child(window, "usageGuide.back")
        const next = child(window, "usageGuide.next")
        compare(child(window, "usageGuideCounter").text, "1 / 5")
        compare(child(window, "usageGuideCounter").Accessible.name, "Step 1 of 5")
        verify(!back.visible)
        verify(next.activeFocus, "Next has the keyboard focus")
        keyClick(Qt.Key_Return)
        compare(UsageGuideState.step, UsageGuideState.Scan)
        verify(back.visible)
        mouseClick(back)
        compare(UsageGuideState.step, UsageGuideState.Welcome)
        for (let press = 0; press < 4; ++press)
            mouseClick(next)
        compare(UsageGuideState.step, UsageGuideState.Ready)
        compare(child(window, "usageGuideCounter").text, "5 / 5")
        compare(next.title, "Get Started")
        compare(TestEnvironment.booleanDefault(testCase.seenKey), false)
        mouseClick(next)
        tryVerify(() => !UsageGuideState.isPresented)
        compare(TestEnvironment.booleanDefault(testCase.seenKey), true)
        tryVerify(() => findChild(window.contentItem, "usageGuide") === null)
        verify(child(window, "mainLayer").enabled)
        verify(command("page.cleanup").enabled)

        // The Help menu's guide command brings it back from the start.
        verify(ShellCommands.perform("guide"))
        tryVerify(() => UsageGuideState.isPresented)
        compare(UsageGuideState.step, UsageGuideState.Welcome)
        compare(TestEnvironment.booleanDefault(testCase.seenKey), false)
    }

    function test_escapeAndSkipCloseAsSeen() {
        const window = makeWindow()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !UsageGuideState.isPresented)
        compare(UsageGuideState.step, UsageGuideState.Scan)
        compare(TestEnvironment.booleanDefault(testCase.seenKey), true)

        UsageGuideState.replay()
        mouseClick(child(window, "usageGuide.skip"))
        tryVerify(() => !UsageGuideState.isPresented)
        compare(TestEnvironment.booleanDefault(testCase.seenKey), true)
    }

    // The object names of the buttons shown inside `item`, sorted.
    function shownButtons(item, found) {
        if (!item || !item.visible)
            return found
        if (item.clicked !== undefined && item.title !== undefined)
            found.push(item.objectName)
        for (let index = 0; index < item.children.length; ++index)
            shownButtons(item.children[index], found)
        return found.sort()
    }

    function test_theSettingsButtonLeavesForTheSettingsPage() {
        const window = makeWindow()
        for (let press = 0; press < 3; ++press)
            UsageGuideState.next()
        waitForRendering(window.contentItem)
        // Each button of the setup step acts; Linux has no privacy setting to open.
        compare(shownButtons(child(window, "usageGuideCard"), []),
                ["usageGuide.back", "usageGuide.next", "usageGuide.settings", "usageGuide.skip"])
        mouseClick(child(window, "usageGuide.settings"))
        tryVerify(() => !UsageGuideState.isPresented)
        compare(AppNavigator.route, AppNavigator.Settings)
        compare(TestEnvironment.booleanDefault(testCase.seenKey), true)
    }

    function test_compactBelow560() {
        const window = makeWindow()
        UsageGuideState.next()
        const card = child(window, "usageGuideCard")
        window.height = 560
        waitForRendering(window.contentItem)
        compare(child(window, "guideScanPicture").height, 110)
        compare(card.height, 480)
        window.height = 559
        tryCompare(child(window, "guideScanPicture"), "height", 70)
    }

    function test_theReadyPageShowsTheStillIdlePet() {
        const window = makeWindow()
        for (let press = 0; press < 4; ++press)
            UsageGuideState.next()
        const holder = child(window, "guidePet")
        verify(holder.visible)
        const pet = holder.children[0]
        compare(pet.mood, "idle")
        compare(pet.size, 100)
        verify(!pet.animates && !pet.tracksLook && !pet.showsOnlineDot && !pet.dimmed)
        verify(pet.preferCustomPack)
        verify(!pet.enabled, "takes no clicks")
        verify(!pet.live)
        compare(Math.round(pet.x + pet.width / 2), Math.round(holder.width / 2))
        compare(findChild(pet, "petArtwork").frameCount, 1)
        window.height = 559
        tryCompare(pet, "size", 70)
    }

    // The pet shows only with a configured assistant: the last page says so and leads to the
    // assistant's settings, brought into sight, whether or not the settings page already shows.
    function test_theReadyPageLeadsToTheAssistantSettings() {
        const window = makeWindow()
        for (const fromRoute of [AppNavigator.Cleanup, AppNavigator.Settings]) {
            AppNavigator.route = fromRoute
            UsageGuideState.replay()
            if (fromRoute === AppNavigator.Settings)
                tryVerify(() => findChild(window.contentItem, "settings.scroller") !== null)
            for (let press = 0; press < 4; ++press)
                UsageGuideState.next()
            waitForRendering(window.contentItem)
            const button = child(window, "usageGuide.assistantSettings")
            verify(button.visible)
            compare(button.title, L10n.string("guide.ready.pet.settings"))
            mouseClick(button)
            tryVerify(() => !UsageGuideState.isPresented)
            compare(TestEnvironment.booleanDefault(testCase.seenKey), true)
            compare(AppNavigator.route, AppNavigator.Settings)
            tryVerify(() => AppNavigator.settingsFocusSection === undefined, 5000,
                      "the settings page took the request")
            const scroller = child(window, "settings.scroller")
            const assistant = child(scroller, "settings.aiPrivacyGroup")
            tryVerify(() => Math.abs(scroller.contentY - Math.min(
                          assistant.mapToItem(scroller.contentItem, 0, 0).y,
                          scroller.contentHeight - scroller.height)) < 1, 5000)
            verify(scroller.contentY > 0)
            scroller.contentY = 0
        }
    }

    // Every page over the window at the smallest and a large size, in both languages and
    // appearances; the card lies inside the window and its footer is not covered.
    function test_snapshots() {
        const window = makeWindow()
        const steps = ["welcome", "scan", "review", "setup", "ready"]
        const sizes = [{name: "min", width: 640, height: 500}, {name: "large", width: 1600, height: 1000}]
        inEachLook({sizes: sizes, stage: window}, look => {
            UsageGuideState.replay()
            for (let index = 0; index < steps.length; ++index) {
                waitForRendering(window.contentItem)
                const label = steps[index] + "-" + look.label
                grabImage(window.contentItem).save(
                    TestEnvironment.snapshotPath("usage-guide-" + label + ".png"))
                compare(TestEnvironment.languageProblems(window.contentItem, look.language), [],
                        label + ": texts not in the interface language")
                const card = child(window, "usageGuideCard")
                compare(card.width, Math.min(look.size.width - 40, 600), label)
                const scroller = child(window, "usageGuideScroller")
                verify(scroller.height > 0, label)
                if (index < steps.length - 1)
                    UsageGuideState.next()
            }
        })
    }
}

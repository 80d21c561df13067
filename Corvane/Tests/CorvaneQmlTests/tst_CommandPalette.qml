import QtQuick
import QtTest
import Corvane
import CorvaneTest

ComponentTestCase {
    id: testCase
    name: "CommandPalette"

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

    Component {
        id: refreshListener
        NotificationListener {
            property int heard: 0
            name: "Corvane.RefreshCurrentRoute"
            onPosted: heard += 1
        }
    }

    function init() {
        AppNavigator.route = AppNavigator.Cleanup
        AppNavigator.monitorTab = AppNavigator.Dashboard
        AppNavigator.assistantPanelOpen = false
        UsageGuideState.skip()
        verify(TestEnvironment.setDefault("app.language", "en"))
        TestEnvironment.removeDefault("app.appearance")
    }

    function cleanup() {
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

    // Opens the palette as Ctrl+K does and returns it.
    function openPalette(window) {
        const view = findChild(window.contentItem, "contentView")
        TestEnvironment.post("Corvane.OpenCommandPalette")
        tryVerify(() => view.commandPalettePresented)
        let palette = null
        tryVerify(() => (palette = findChild(view.commandPalettePopup.contentItem,
                                             "commandPalette")) !== null)
        tryVerify(() => palette.searchField.activeFocus)
        return palette
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character)
    }

    function paletteClosed(window) {
        const view = findChild(window.contentItem, "contentView")
        return !view.commandPalettePresented && !view.commandPalettePopup.visible
    }

    function test_opensOnTheFirstCommandWithTheFieldFocused() {
        const window = makeWindow()
        const palette = openPalette(window)
        compare(palette.model.selectedID, "route.diagnostic")
        compare(palette.model.query, "")
        // Three headers and twenty-one commands, or twenty without a web site.
        const expected = ShellCommands.websiteURL === "" ? 23 : 24
        compare(palette.list.count, expected)
        compare(palette.list.itemAtIndex(0).title, "Pages")
        compare(palette.list.itemAtIndex(1).rowID, "route.diagnostic")
        verify(palette.list.itemAtIndex(1).selected)
    }

    function test_arrowsMoveTheSelectionAndScrollToIt() {
        const window = makeWindow()
        const palette = openPalette(window)
        for (let press = 0; press < 6; ++press)
            keyClick(Qt.Key_Down)
        compare(palette.model.selectedID, "route.settings")
        verify(palette.searchField.activeFocus, "the keys reach the palette through the field")

        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Up)
        compare(palette.model.selectedID, "route.settings")
        for (let press = 0; press < 6; ++press)
            keyClick(Qt.Key_Up)
        compare(palette.model.selectedID, "route.diagnostic")
        keyClick(Qt.Key_Up)
        compare(palette.model.selectedID, "action.appearance")
        // The last row is scrolled into view.
        tryVerify(() => {
            const row = palette.list.itemAtIndex(palette.model.selectedRow)
            if (!row)
                return false
            const top = row.mapToItem(palette.list, 0, 0).y
            return top >= 0 && top + row.height <= palette.list.height
        }, 3000, "contentY " + palette.list.contentY + " row " + palette.model.selectedRow)
        verify(palette.list.contentY > 0)
    }

    function test_typingFiltersAndReturnRunsTheSelection() {
        const window = makeWindow()
        const palette = openPalette(window)
        keyClick(Qt.Key_Down)
        compare(palette.model.selectedID, "route.cleanup")
        typeText("sensors")
        compare(palette.model.query, "sensors")
        compare(palette.model.selectedID, "monitor.sensors")
        keyClick(Qt.Key_Return)
        tryVerify(() => paletteClosed(window))
        compare(AppNavigator.route, AppNavigator.Monitor)
        compare(AppNavigator.monitorTab, AppNavigator.Sensors)
    }

    function test_returnWithoutAMatchStaysOpen() {
        const window = makeWindow()
        const palette = openPalette(window)
        typeText("zzz")
        verify(palette.model.empty)
        verify(findChild(palette, "paletteEmpty").visible)
        compare(palette.model.selectedID, "")
        keyClick(Qt.Key_Down)
        compare(palette.model.selectedID, "")
        keyClick(Qt.Key_Return)
        wait(50)
        verify(!paletteClosed(window))
        compare(AppNavigator.route, AppNavigator.Cleanup)

        // Clearing brings every command back, the first selected.
        const clear = findChild(palette, "paletteClear")
        verify(clear.visible)
        mouseClick(clear)
        compare(palette.model.query, "")
        verify(!clear.visible)
        compare(palette.model.selectedID, "route.diagnostic")
    }

    function test_escapeClosesWithoutRunningAnything() {
        const window = makeWindow()
        const refreshes = createTemporaryObject(refreshListener, testCase)
        const palette = openPalette(window)
        typeText("refresh")
        compare(palette.model.selectedID, "action.refresh")
        keyClick(Qt.Key_Escape)
        tryVerify(() => paletteClosed(window))
        wait(50)
        compare(refreshes.heard, 0)
        compare(AppNavigator.route, AppNavigator.Cleanup)

        // The esc button does the same.
        const again = openPalette(window)
        compare(again.model.query, "", "each opening starts afresh")
        mouseClick(findChild(again, "paletteClose"))
        tryVerify(() => paletteClosed(window))
    }

    // Wherever the focus is when Ctrl+K opens the palette, the palette's field takes the keys,
    // Escape or Ctrl+K close it, and the focus comes back to where it was.
    function test_neverTrapsTheKeyboard() {
        const window = makeWindow()
        const view = findChild(window.contentItem, "contentView")
        const stops = AccessibilityAudit.tabChain(window.contentItem)
        verify(stops.length >= 5, stops.map(stop => stop.label))
        let closeWithEscape = true
        for (const stop of stops) {
            stop.item.forceActiveFocus()
            verify(stop.item.activeFocus, stop.label)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            tryVerify(() => view.commandPalettePresented, 2000, "Ctrl+K from " + stop.label)
            let palette = null
            tryVerify(() => (palette = findChild(view.commandPalettePopup.contentItem,
                                                 "commandPalette")) !== null)
            tryVerify(() => palette.searchField.activeFocus, 2000, "the field, from " + stop.label)
            typeText("se")
            compare(palette.model.query, "se", "typing reaches the field from " + stop.label)
            if (closeWithEscape)
                keyClick(Qt.Key_Escape)
            else
                keyClick(Qt.Key_K, Qt.ControlModifier)
            tryVerify(() => paletteClosed(window), 2000,
                      (closeWithEscape ? "Escape" : "Ctrl+K") + " closes, from " + stop.label)
            tryVerify(() => window.activeFocusItem === stop.item, 2000,
                      "the focus comes back to " + stop.label + ", not "
                      + (window.activeFocusItem ? window.activeFocusItem.objectName : "nothing"))
            closeWithEscape = !closeWithEscape
        }
        compare(AppNavigator.route, AppNavigator.Cleanup, "closing ran no command")
    }

    function test_aClickRunsTheClickedRow() {
        const window = makeWindow()
        const palette = openPalette(window)
        typeText("cpu")
        const row = findChild(palette.list, "paletteRow.monitor.cpu")
        verify(row)
        // Hovering highlights without selecting.
        mouseMove(row, row.width / 2, row.height / 2)
        compare(palette.hoveredID, "monitor.cpu")
        palette.model.query = ""
        compare(palette.model.selectedID, "monitor.cpu", "kept while it still matches")
        keyClick(Qt.Key_Down)
        compare(palette.model.selectedID, "monitor.gpu")
        // Once the list has scrolled to the selection.
        wait(300)
        const other = palette.list.itemAtIndex(palette.model.rows.indexOf("monitor.cpu"))
        verify(other)
        mouseClick(other, other.width / 2, other.height / 2)
        tryVerify(() => paletteClosed(window))
        compare(AppNavigator.route, AppNavigator.Monitor)
        compare(AppNavigator.monitorTab, AppNavigator.CPU)
    }

    function test_appearanceAndGuideCommands() {
        const window = makeWindow()
        let palette = openPalette(window)
        typeText("dark")
        compare(palette.model.selectedID, "action.appearance")
        keyClick(Qt.Key_Return)
        tryVerify(() => paletteClosed(window))
        tryVerify(() => !CVTheme.dark)  // "system" (no value) became "light"

        const replays = createTemporaryObject(replaySpy, testCase)
        palette = openPalette(window)
        typeText("guide")
        compare(palette.model.selectedID, "action.guide")
        keyClick(Qt.Key_Return)
        tryVerify(() => paletteClosed(window))
        compare(replays.count, 1)
        tryVerify(() => UsageGuideState.isPresented, 1000, "the guide is replayed")
        compare(UsageGuideState.step, UsageGuideState.Welcome)
        UsageGuideState.skip()
    }

    Component {
        id: replaySpy
        SignalSpy {
            target: ShellCommands
            signalName: "guideReplayRequested"
        }
    }

    // Pictures of the palette over the window, at the smallest and a large size, in both
    // languages and appearances; no row's title is cut short.
    function test_snapshots() {
        const window = makeWindow()
        const sizes = [{name: "min", width: 640, height: 500}, {name: "large", width: 1600, height: 1000}]
        inEachLook({sizes: sizes, stage: window}, look => {
            const palette = openPalette(window)
            keyClick(Qt.Key_Down)
            waitForRendering(window.contentItem)
            grabImage(window.contentItem).save(
                TestEnvironment.snapshotPath("command-palette-" + look.label + ".png"))
            compare(TestEnvironment.languageProblems(window.contentItem, look.language), [],
                    look.label + ": texts not in the interface language")
            const inside = palette.mapToItem(window.contentItem, 0, 0)
            verify(inside.x >= 0 && inside.y >= 0
                   && inside.x + palette.width <= window.width
                   && inside.y + palette.height <= window.height, look.label)
            keyClick(Qt.Key_Escape)
            tryVerify(() => paletteClosed(window))
        })
    }
}

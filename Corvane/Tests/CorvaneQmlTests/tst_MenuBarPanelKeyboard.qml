import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The status panel with the keyboard alone, over the panel's sample machine: Tab and Shift+Tab
// reach the settings button, the six
// metric cards, the process picker, every process row and the footer's buttons, each with its
// ring and in sight; the arrows move between the cards (a row of two) and the rows and stop at
// the edges; a new reading keeps the focus; Space and Return open a card's tab and the footer's
// pages; a row's Menu key opens its menu, whose quit goes on to the main window, and Escape brings
// the focus back; snapshots of the rings. (The panel's window closing on Escape is tested with the window, in C++.)
Item {
    id: stage
    width: 360
    height: 728

    Component {
        id: panelComponent
        MenuBarPanelView {
            anchors.fill: parent
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    FocusSnapshotCase {
        id: testCase
        name: "MenuBarPanelKeyboard"
        // The sample machine's facts and processes.
        shownNames: ["Core i7-8650U", "16 GB", "Debian 12", "Firefox", "code", "gnome-shell",
            "corvane", "pipewire", "Intel UHD Graphics 620", "CPU", "RPM"]

        property var panel: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function cleanup() {
            if (panel)
                panel.destroy()
            panel = null
            // The panel goes before its model.
            wait(0)
            MenuBarPanelFixture.release()
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        function makePanel() {
            panel = panelComponent.createObject(stage, {model: MenuBarPanelFixture.model()})
            verify(panel)
            waitForRendering(panel)
            return panel
        }

        function cardName(tab) {
            return "card_" + tab
        }

        function test_tabReachesEveryControl() {
            makePanel()
            tryCompare(testCase.Window, "activeFocusItem", findChild(panel, cardName(AppNavigator.CPU)),
                       2000, "the focus starts on the first card")
            compare(AccessibilityAudit.focusProblems(stage), [], "forwards")
            compare(AccessibilityAudit.focusProblems(stage, [], true), [], "backwards")
            // qmllint disable type
            const reached = AccessibilityAudit.tabChain(stage).map(stop => stop.item.objectName)
            // qmllint enable type
            const cards = [AppNavigator.CPU, AppNavigator.RAM, AppNavigator.Disk,
                           AppNavigator.Network, AppNavigator.GPU, AppNavigator.Sensors]
            for (const name of ["settingsButton", ...cards.map(cardName), "metric_memory",
                                "metric_cpu", "cleanupButton", "diskMapButton",
                                "openMonitorButton"])
                verify(reached.indexOf(name) >= 0, name + " is a Tab stop")
            verify(panel.model.processes.length === 5, "the sample's five heaviest")
            compare(reached.indexOf("cleanupButton") - reached.indexOf("metric_cpu") - 1,
                    panel.model.processes.length, "every process row lies between")
        }

        function test_arrowsMoveBetweenCardsAndRows() {
            makePanel()
            const first = findChild(panel, cardName(AppNavigator.CPU))
            first.forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(first, "focusRing").visible)
            keyClick(Qt.Key_Up)
            compare(focused(), first, "the top row keeps the focus")
            keyClick(Qt.Key_Right)
            compare(focused().objectName, cardName(AppNavigator.RAM))
            keyClick(Qt.Key_Down)
            compare(focused().objectName, cardName(AppNavigator.Network), "Down goes a row of two")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(focused().objectName, cardName(AppNavigator.Sensors), "the bottom row holds it")
            keyClick(Qt.Key_Left)
            compare(focused().objectName, cardName(AppNavigator.GPU))

            const memory = findChild(panel, "metric_memory")
            memory.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Right)
            compare(focused().objectName, "metric_cpu")
            keyClick(Qt.Key_Space)
            compare(panel.model.processMetric, "cpu")
            keyClick(Qt.Key_Right)
            compare(focused().objectName, "metric_cpu")

            keyClick(Qt.Key_Tab)
            const row = focused()
            compare(AccessibilityAudit.describe(row).roleName, "ListItem")
            keyClick(Qt.Key_Up)
            compare(focused(), row, "the first row keeps the focus")
            keyClick(Qt.Key_Down)
            verify(focused() !== row && AccessibilityAudit.describe(focused()).roleName === "ListItem")
            keyClick(Qt.Key_Up)
            compare(focused(), row)

            // A new reading refills the cards and rows where they are.
            const name = AccessibilityAudit.describe(row).name
            MenuBarPanelFixture.publishBusier()
            compare(focused(), row, "a new reading keeps the focus")
            findChild(panel, cardName(AppNavigator.CPU)).forceActiveFocus(Qt.TabFocusReason)
            const cpu = focused()
            MenuBarPanelFixture.publishBusier()
            compare(focused(), cpu)
            row.forceActiveFocus(Qt.TabFocusReason)

            const menu = findChild(panel, "processMenu")
            keyClick(Qt.Key_Menu)
            tryVerify(() => menu.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            compare(focused(), row, "Escape gives the focus back to the row")
        }

        function test_aRowsMenuQuitsFromTheKeyboard() {
            makePanel()
            panel.model.processMetric = "memory"
            const rows = AccessibilityAudit.tabChain(stage)
                .filter(stop => stop.roleName === "ListItem").map(stop => stop.item)
            const firefox = rows.find(item => AccessibilityAudit.describe(item).name.startsWith("Firefox"))
            verify(firefox, rows.map(item => AccessibilityAudit.describe(item).name).join())
            firefox.forceActiveFocus(Qt.TabFocusReason)
            const menu = findChild(panel, "processMenu")
            keyClick(Qt.Key_F10, Qt.ShiftModifier)
            tryVerify(() => menu.opened)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !menu.visible)
            compare(MenuBarPanelFixture.quits, ["Firefox (PID 812)"])
        }

        // Saves menubar-panel-focus-<control>-<language>-<appearance>-<size>.png at the smallest
        // and the full height: a card and a process row with their rings, in sight.
        function test_focusRingSnapshots() {
            makePanel()
            const sizes = [{name: "min", width: 360, height: 464},
                           {name: "large", width: 360, height: 728}]
            saveFocusSnapshots(stage, "menubar-panel-focus-card",
                               () => findChild(panel, cardName(AppNavigator.RAM)), sizes)
            saveFocusSnapshots(stage, "menubar-panel-focus-row",
                               () => findChild(panel, "processRows").itemAt(4), sizes)
        }

        function test_keysOpenTheCardsAndTheFooter() {
            makePanel()
            const spy = createTemporaryObject(spyComponent, stage, {target: panel,
                                                                    signalName: "navigate"})
            findChild(panel, cardName(AppNavigator.RAM)).forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            findChild(panel, cardName(AppNavigator.GPU)).forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            findChild(panel, "cleanupButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            findChild(panel, "openMonitorButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(spy.count, 4)
            compare(spy.signalArguments.map(call => [call[0], call[1]]),
                    [[AppNavigator.Monitor, AppNavigator.RAM], [AppNavigator.Monitor, AppNavigator.GPU],
                     [AppNavigator.Cleanup, -1], [AppNavigator.Monitor, AppNavigator.Dashboard]])
        }
    }
}

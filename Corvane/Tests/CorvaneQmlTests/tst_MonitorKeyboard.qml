import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The monitor page with the keyboard alone, over the fixture's monitor: on the overview Tab and
// Shift+Tab reach the four tiles, the cards' buttons and every process row, each with its ring
// and scrolled into sight, at the smallest window's page size and a large one; the arrows move
// within the tiles, the interval choices and the process rows and stop at the ends without
// dropping the focus; Space on a tile opens its tab. Every other tab is walked the same way;
// snapshots of the rings.
Item {
    id: stage
    width: 640
    height: 500 - 48

    Component {
        id: pageComponent
        MonitorCenterView {
            anchors.fill: parent
            dashboardModel: MonitorFixture.dashboardModel
            panesModel: MonitorFixture.panesModel
            statusLine: MonitorFixture.statusLine
            reduceMotion: true
        }
    }

    FocusSnapshotCase {
        id: testCase
        name: "MonitorKeyboard"
        // The fixture machine, its processes and the places its public address was seen at.
        shownNames: ["ThinkPad X1 Carbon", "Iris Xe", "Debian GNU/Linux 12 (bookworm)", "Lisbon",
            "Portugal", "firefox", "code", "pipewire", "gnome-shell", "node", "dockerd", "rustc"]

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            MonitorFixture.reset()
            AppNavigator.monitorTab = AppNavigator.Dashboard
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            AppNavigator.monitorTab = AppNavigator.Dashboard
            stage.width = 640
            stage.height = 500 - 48
        }

        function makePage() {
            MonitorFixture.publishSample()
            MonitorFixture.publishPanes("full")
            page = createTemporaryObject(pageComponent, stage)
            page.pageModel = MonitorFixture.makePageModel(page)
            page.historyModel = MonitorFixture.makeHistoryModel(page)
            waitForRendering(stage)
            return page
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        function named(name) {
            const found = findChild(page, name)
            verify(found, name)
            return found
        }

        function test_theOverviewIsWalkedForwardsAndBackwards_data() {
            return [{tag: "smallest", width: 640, height: 500 - 48},
                    {tag: "large", width: 1600, height: 1000 - 48}]
        }

        function test_theOverviewIsWalkedForwardsAndBackwards(data) {
            stage.width = data.width
            stage.height = data.height
            makePage()
            compare(AccessibilityAudit.focusProblems(stage), [], "forwards")
            compare(AccessibilityAudit.focusProblems(stage, [], true), [], "backwards")
            const forwards = AccessibilityAudit.tabChain(stage).map(stop => stop.item.objectName)
            const expected = ["tile_cpu", "tile_gpu", "tile_ram", "tile_disk", "openNetwork",
                              "openCPU"]
            for (let row = 0; row < 8; ++row)
                expected.push("processRow_" + row)
            const start = forwards.indexOf("tile_cpu")
            compare(forwards.slice(start, start + expected.length), expected,
                    "the tiles, the buttons and the rows in reading order")
            const backwards = AccessibilityAudit.tabChain(stage, true).map(stop => stop.item.objectName)
            for (const name of expected)
                verify(backwards.indexOf(name) >= 0, name + " is reached backwards")
        }

        function test_arrowsStayInTheirGroup() {
            makePage()
            const cpu = named("tile_cpu")
            cpu.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Left)
            compare(focused(), cpu, "the first tile keeps the focus")
            for (const name of ["tile_gpu", "tile_ram", "tile_disk", "tile_disk"]) {
                keyClick(Qt.Key_Right)
                compare(focused().objectName, name)
            }
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "tile_disk", "Up is not a tile's move")
            keyClick(Qt.Key_Left)
            compare(focused().objectName, "tile_ram")

            const first = named("processRow_0")
            first.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Up)
            compare(focused(), first, "the first row keeps the focus")
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "processRow_1")
            keyClick(Qt.Key_End)
            compare(focused().objectName, "processRow_7")
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "processRow_7", "the last row keeps the focus")
            verify(findChild(focused(), "focusRing").visible)
            const scroll = named("monitorScroll")
            const box = focused().mapToItem(scroll, 0, 0, focused().width, focused().height)
            verify(box.y >= 0 && box.y + box.height <= scroll.height, "the last row is in sight")
            keyClick(Qt.Key_Home)
            compare(focused().objectName, "processRow_0")

            const five = named("interval_5")
            five.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Right)
            compare(focused().objectName, "interval_30")
            keyClick(Qt.Key_Right)
            compare(focused().objectName, "interval_30")
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            compare(focused().objectName, "interval_1")
        }

        // New readings refill the tiles and rows in place: the focus stays where it is.
        function test_aNewSnapshotKeepsTheFocus() {
            makePage()
            MonitorFixture.publishSample()
            const tile = named("tile_cpu")
            const before = findChild(tile, "tileValue").text
            tile.forceActiveFocus(Qt.TabFocusReason)
            MonitorFixture.advance(30)
            MonitorFixture.publishSample()
            verify(findChild(tile, "tileValue").text !== before, "the tile shows the new reading")
            compare(focused(), tile)


            const list = createTemporaryObject(processListComponent, stage, {
                processes: [{name: "firefox", detail: "PID 1", value: "9.0%", pid: 1},
                            {name: "code", detail: "PID 2", value: "4.0%", pid: 2}]})
            const row = findChild(list, "processRow_1")
            row.forceActiveFocus(Qt.TabFocusReason)
            list.processes = [{name: "rustc", detail: "PID 3", value: "80.0%", pid: 3},
                              {name: "node", detail: "PID 4", value: "7.0%", pid: 4},
                              {name: "dockerd", detail: "PID 5", value: "1.0%", pid: 5}]
            compare(focused(), row, "the row keeps the focus")
            // qmllint disable type
            compare(AccessibilityAudit.describe(row).name, "node, 7.0%")
            // qmllint enable type
            compare(AccessibilityAudit.describe(row).description, "PID 4")
        }

        Component {
            id: processListComponent
            CVTopProcessList {
                width: 300
            }
        }

        // Saves monitor-focus-<control>-<language>-<appearance>-<size>.png: a tile and a process
        // row at the foot of the overview, scrolled into sight with its ring.
        function test_focusRingSnapshots() {
            makePage()
            saveFocusSnapshots(stage, "monitor-focus-tile", () => named("tile_ram"))
            saveFocusSnapshots(stage, "monitor-focus-row", () => named("processRow_6"))
        }

        function test_spaceOnATileOpensItsTab() {
            makePage()
            named("tile_ram").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(AppNavigator.monitorTab, AppNavigator.RAM)
        }

        // The resource and history tabs: every control reached with its ring and in sight.
        function test_everyTabIsWalked() {
            makePage()
            for (const entry of AppNavigator.monitorTabs) {
                AppNavigator.monitorTab = entry.tab
                wait(50)
                waitForRendering(stage)
                compare(AccessibilityAudit.focusProblems(stage), [], entry.titleKey)
            }
        }

        // A history trend steps through the samples from the keyboard.
        function test_aTrendStepsThroughTheSamples() {
            makePage()
            AppNavigator.monitorTab = AppNavigator.History
            waitForRendering(stage)
            const trend = findChild(page, "trendChart")
            verify(trend, "a trend with samples")
            const history = page.historyModel
            trend.forceActiveFocus(Qt.TabFocusReason)
            verify(isNaN(history.selection), "the pane follows the newest sample")
            keyClick(Qt.Key_Left)
            const stepped = history.selection
            verify(!isNaN(stepped), "Left picks an earlier sample")
            keyClick(Qt.Key_Right)
            verify(isNaN(history.selection) || history.selection > stepped, "Right steps on")
            keyClick(Qt.Key_Left)
            compare(history.selection, stepped)
            keyClick(Qt.Key_End)
            verify(isNaN(history.selection), "End follows the newest sample again")
            compare(focused(), trend)
        }
    }
}

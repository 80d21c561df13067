import QtQuick
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the pages under test live on this stage.
Rectangle {
    id: stage
    width: 1500
    height: 1500
    color: CVTheme.content

    Component {
        id: pageComponent
        MonitorCenterView {
            width: 960
            height: 1400
            dashboardModel: MonitorFixture.dashboardModel
            panesModel: MonitorFixture.panesModel
            statusLine: MonitorFixture.statusLine
            reduceMotion: true
        }
    }

    ComponentTestCase {
        id: testCase
        name: "MonitorCenterView"
        // The fixture machine, its processes and the places its public address was seen at.
        shownNames: ["ThinkPad X1 Carbon", "Iris Xe", "Debian GNU/Linux 12 (bookworm)", "Lisbon",
            "Portugal", "firefox", "code", "pipewire", "gnome-shell", "node", "dockerd", "rustc"]

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            MonitorFixture.reset()
            AppNavigator.monitorTab = AppNavigator.Dashboard
        }

        function cleanup() {
            TestEnvironment.removeDefault("app.appearance")
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function makePage(properties) {
            MonitorFixture.publishSample()
            const page = createTemporaryObject(pageComponent, stage, properties || {})
            page.pageModel = MonitorFixture.makePageModel(page)
            waitForRendering(page)
            return page
        }

        function tile(page, name) {
            return findChild(page, "tile_" + name)
        }

        function textOf(item, name) {
            return findChild(item, name).text
        }

        function test_theDashboardShowsTheSnapshot() {
            const page = makePage()
            compare(textOf(tile(page, "cpu"), "tileValue"), "42%")
            compare(textOf(tile(page, "gpu"), "tileValue"), "12%")
            compare(textOf(tile(page, "ram"), "tileValue"), "9.0 / 16 GB")
            compare(textOf(tile(page, "ram"), "tileFooter"), "75% used")
            compare(textOf(tile(page, "disk"), "tileValue"), "600 GB")
            compare(textOf(page, "compositeValue"), "43")
            compare(findChild(page, "statusLine").text, L10n.string("monitor.rule.ok"))
            verify(!findChild(page, "askAssistant").visible, "no assistant configured")
            verify(!findChild(page, "staleNote").visible)
            const list = findChild(page, "topProcessList")
            verify(findChild(list, "processRow_7") !== null)
            compare(findChild(list, "processRow_8"), null, "eight rows at most")
            verify(findChild(page, "compositeChart").drawn)
        }

        function test_tilesAndTheProcessCardSelectTabs() {
            const page = makePage()
            mouseClick(tile(page, "ram"))
            compare(AppNavigator.monitorTab, AppNavigator.RAM)
            compare(findChild(page, "tile_cpu"), null, "the dashboard has gone")
            AppNavigator.monitorTab = AppNavigator.Dashboard
            waitForRendering(page)
            mouseClick(findChild(page, "openCPU"))
            compare(AppNavigator.monitorTab, AppNavigator.CPU)
        }

        function test_theTileHoverSurvivesALateExit() {
            const page = makePage()
            const pane = findChild(page, "statusStrip").parent
            pane.hoverEntered(AppNavigator.CPU)
            pane.hoverEntered(AppNavigator.GPU)
            pane.hoverExited(AppNavigator.CPU)
            compare(pane.hoveredKPI, AppNavigator.GPU)
            verify(findChild(tile(page, "gpu"), "hoverOutline").visible)
            verify(!findChild(tile(page, "cpu"), "hoverOutline").visible)
        }

        function test_theAssistantButtonPolishesTheLine() {
            MonitorFixture.setConfigured(true)
            const page = makePage()
            const button = findChild(page, "askAssistant")
            verify(button.visible)
            compare(MonitorFixture.requests, 1, "shown with a configuration: a polish at once")
            verify(!button.enabled, "disabled while a polish runs")
            verify(findChild(page, "statusBusy").visible)
            MonitorFixture.answer("The machine is calm and cool.")
            tryCompare(findChild(page, "statusLine"), "text", "The machine is calm and cool.")
            compare(textOf(page, "statusKind"), L10n.string("monitor.ai_review"))
            verify(button.enabled)
            mouseClick(button)
            compare(MonitorFixture.requests, 2, "the button forces a polish")
        }

        function test_anIntervalOfTwoSecondsSelectsNoButton() {
            MonitorFixture.setInterval(2)
            const page = makePage()
            for (const seconds of [1, 5, 30])
                verify(!findChild(page, "interval_" + seconds).selected, seconds)
            mouseClick(findChild(page, "interval_5"))
            compare(MonitorFixture.interval(), 5)
            verify(findChild(page, "interval_5").selected)
            compare(findChild(page, "interval_30").title, "30s")
        }

        function test_theFocusIsClearedWhenThePageGoes() {
            AppNavigator.monitorFocusPID = 412
            AppNavigator.monitorFocusName = "worker"
            const page = makePage()
            compare(AppNavigator.monitorFocusPID, 412)
            page.destroy()
            tryVerify(() => AppNavigator.monitorFocusPID === undefined
                             || AppNavigator.monitorFocusPID === null)
            verify(AppNavigator.monitorFocusName === undefined
                   || AppNavigator.monitorFocusName === null)
        }

        function test_aNarrowWindowStacksTheTopBar() {
            const page = makePage({width: 640})
            verify(!page.oneRow)
            const bar = page.topBar
            const selector = page.intervalSelector
            const strip = page.tabStrip
            verify(selector.mapToItem(bar, 0, 0).y >= strip.mapToItem(bar, 0, 0).y + strip.height)
            compare(selector.mapToItem(bar, 0, 0).x + selector.width, bar.width - 24)
            verify(strip.contentWidth > strip.width, "the strip scrolls")
            AppNavigator.monitorTab = AppNavigator.History
            tryVerify(() => strip.contentX > 0, 1000, "the selection is brought into view")
            AppNavigator.monitorTab = AppNavigator.Dashboard
            const wide = makePage({width: 1400})
            verify(wide.oneRow)
        }

        // The dashboard at the smallest window and a large one, in both languages and
        // appearances, and the top bar of a narrow window.
        function test_snapshots() {
            for (const size of [{name: "min", width: 640}, {name: "large", width: 1400}]) {
                inEachLanguage(language => {
                    MonitorFixture.reset()
                    const page = makePage({width: size.width, height: 1450})
                    for (const name of ["cpu", "gpu", "ram", "disk"]) {
                        const value = findChild(tile(page, name), "tileValue")
                        verify(!value.truncated, [name, size.name, language].join(" "))
                    }
                    if (language === "en")
                        verify(!/[\u4e00-\u9fff]/.test(textOf(page, "statusLine")))
                    saveSnapshots(page, ["monitor-dashboard", language, size.name].join("-"))
                    page.destroy()
                    wait(0)
                })
            }
            verify(TestEnvironment.setDefault("app.language", "en"))
            const narrow = makePage({width: 640})
            saveSnapshots(narrow.topBar, "monitor-topbar-narrow-en")
        }
    }
}

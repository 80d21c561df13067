import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The monitor page's history tab over a real recorder holding the sample archive.
Rectangle {
    id: stage
    width: 1500
    height: 2400
    color: CVTheme.content

    Component {
        id: pageComponent
        MonitorCenterView {
            width: 960
            height: 2300
            dashboardModel: MonitorFixture.dashboardModel
            statusLine: MonitorFixture.statusLine
            reduceMotion: true
        }
    }

    ComponentTestCase {
        id: testCase
        name: "MonitorHistoryPane"
        // The processes the fixture's history recorded.
        shownNames: ["Editor", "kworker"]

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            MonitorFixture.reset()
            AppNavigator.monitorTab = AppNavigator.History
        }

        function cleanup() {
            AppNavigator.monitorTab = AppNavigator.Dashboard
            TestEnvironment.removeDefault("app.appearance")
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function makePage(properties) {
            const page = createTemporaryObject(pageComponent, stage, properties || {})
            const model = MonitorFixture.makeHistoryModel(page)
            verify(model !== null, "the recorder started")
            page.historyModel = model
            page.pageModel = MonitorFixture.makePageModel(page)
            waitForRendering(page)
            return page
        }

        function test_theGeneralHistoryShowsTrendsDetailsAndEvents() {
            const page = makePage()
            verify(findChild(page, "historyControls").visible)
            verify(findChild(page, "historyRange").visible)
            verify(!findChild(page, "eventHeader").visible)
            verify(findChild(page, "historyTrends").visible)
            verify(!findChild(page, "historyEmpty").visible)
            verify(findChild(findChild(page, "trend_0"), "trendChart").drawn)
            compare(findChild(findChild(page, "trend_3"), "metricUnavailable").visible, true,
                    "no GPU in the sample")
            verify(findChild(page, "historyProcess_0") !== null)
            compare(findChild(findChild(page, "historyProcess_0"), "quitProcess").visible, false,
                    "no quit on the general history")
            verify(findChild(page, "event_1") !== null)
        }

        function test_aProcessMenuOffersCopyingItsPID() {
            const page = makePage()
            const row = findChild(page, "historyProcess_0")
            const menu = findChild(row, "processMenu")
            mouseClick(row, 10, 10, Qt.RightButton)
            tryVerify(() => menu.opened)
            verify(findChild(menu.contentItem, "menu_divider") !== null)
            const copy = findChild(menu.contentItem, "menu_copyPID")
            verify(copy !== null)
            compare(copy.text, L10n.string("context.copy_pid"))
            mouseClick(copy)
            tryVerify(() => !menu.visible)
        }

        function test_choosingAnEventShowsItsRecordsAndQuitButtons() {
            const page = makePage()
            mouseClick(findChild(page, "event_0"))
            waitForRendering(page)
            verify(findChild(page, "eventHeader").visible)
            verify(!findChild(page, "historyRange").visible)
            compare(findChild(page, "actionRecords").children.length, 3, "two cards and the repeater")
            const quit = findChild(findChild(page, "historyProcess_0"), "quitProcess")
            verify(quit.visible && quit.enabled)
            mouseClick(quit)
            const alert = findChild(page, "exitAlert")
            tryVerify(() => alert.opened)
            verify(alert.title !== "")
            compare(AccessibilityAudit.describe(alert.contentItem.parent).name, alert.title)
            page.historyModel.cancelExit()
            tryVerify(() => !alert.opened)
            mouseClick(findChild(page, "historyBack"))
            verify(!findChild(page, "eventHeader").visible)
        }

        function test_theStepperMovesTheSample() {
            const page = makePage()
            const latest = findChild(page, "latestSample")
            verify(!latest.enabled)
            const time = findChild(page, "sampleTime").text
            mouseClick(findChild(page, "previousSample"))
            verify(findChild(page, "sampleTime").text !== time)
            verify(latest.enabled)
            mouseClick(latest)
            compare(findChild(page, "sampleTime").text, time)
            mouseClick(findChild(page, "monitor.history.sample"))
            const list = findChild(page, "sampleList")
            tryVerify(() => list.count > 60)
            verify(list.contentItem.children.length < 30, "only the rows in view are made")
        }

        // The general history and an event at the smallest window and a large one, in both
        // languages and appearances.
        function test_snapshots() {
            for (const size of [{name: "min", width: 640}, {name: "large", width: 1400}]) {
                inEachLanguage(language => {
                    MonitorFixture.reset()
                    const page = makePage({width: size.width, height: 2300})
                    const pane = findChild(page, "monitorPane")
                    if (language === "en")
                        verify(!/[\u4e00-\u9fff]/.test(findChild(page, "detailsTime").text))
                    saveSnapshots(page, ["monitor-history", language, size.name].join("-"))
                    mouseClick(findChild(page, "event_0"))
                    waitForRendering(page)
                    saveSnapshots(page, ["monitor-history-event", language, size.name].join("-"))
                    page.destroy()
                    wait(0)
                })
            }
        }
    }
}

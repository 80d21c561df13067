import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The monitor's network tab on the fixture's snapshot: the readings of the three cards, the
// change notice with and without the assistant, the history window chips, the confirmation
// before clearing, the lookup preference, and snapshots in both languages and appearances at
// the smallest and a large window size.
Rectangle {
    id: stage
    width: 1500
    height: 2000
    color: CVTheme.content

    Component {
        id: pageComponent
        MonitorCenterView {
            width: 960
            height: 1900
            dashboardModel: MonitorFixture.dashboardModel
            networkModel: MonitorFixture.networkModel
            statusLine: MonitorFixture.statusLine
            reduceMotion: true
        }
    }

    ComponentTestCase {
        id: testCase
        name: "MonitorNetworkPane"
        // The places the fixture's public addresses were seen at and its networks' names.
        shownNames: ["Lisbon", "Portugal", "Zürich", "Switzerland", "Harbour-5G"]

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            MonitorFixture.reset()
            AppNavigator.monitorTab = AppNavigator.Network
        }

        function cleanup() {
            TestEnvironment.removeDefault("app.appearance")
            verify(TestEnvironment.setDefault("app.language", "en"))
            AppNavigator.monitorTab = AppNavigator.Dashboard
        }

        function makePage(properties, changes) {
            MonitorFixture.publishNetworkSample(changes || 0)
            const page = createTemporaryObject(pageComponent, stage, properties || {})
            page.pageModel = MonitorFixture.makePageModel(page)
            waitForRendering(page)
            return page
        }

        function metricValue(page, key) {
            return findChild(findChild(page, "metric_" + key), "metricValue").text
        }

        function detailValue(page, index) {
            return findChild(findChild(page, "detailRow_" + index), "detailValue").text
        }

        function historyCount(page) {
            let count = 0
            while (findChild(page, "historyRow_" + count) !== null)
                ++count
            return count
        }

        function test_theCardsShowTheReading() {
            const page = makePage()
            compare(findChild(page, "bandwidthRing").center, "18%")
            compare(metricValue(page, "download"), "2.4 MB/s")
            compare(metricValue(page, "upload"), "180.0 KB/s")
            compare(metricValue(page, "signal"), "-54 dBm")
            compare(metricValue(page, "linkSpeed"), "867 Mbps")
            compare(findChild(page, "mediaLabel").text, "Wi‑Fi 5/6")
            compare(findChild(page, "trafficHeadline").text, "2.6 MB")
            compare(findChild(page, "sampleCount").text, L10n.format("monitor.net.last_ns", [60]))
            verify(findChild(page, "trafficChart").drawn)
            compare(findChild(page, "linkKind").text, "Wi‑Fi")
            compare(detailValue(page, 0), "Harbour-5G")
            compare(detailValue(page, 13), "192.168.1.1 / 9.9.9.9")
            compare(findChild(page, "detailRow_14"), null, "fourteen rows")
            compare(findChild(page, "currentAddress").text, "203.0.113.7")
            verify(findChild(page, "currentPlace").text.indexOf("Lisbon") >= 0)
            compare(historyCount(page), 2, "both events lie within three days")
            verify(findChild(page, "ipChangeBanner").visible, "announced before: shown again")
            compare(MonitorFixture.ipPosts, 0, "quietly")
        }

        function test_aBareReadingShowsDashes() {
            MonitorFixture.publishBareNetwork()
            const page = createTemporaryObject(pageComponent, stage)
            waitForRendering(page)
            compare(findChild(page, "bandwidthRing").center, "—")
            compare(metricValue(page, "download"), "—")
            verify(!findChild(findChild(page, "metric_download"), "metricBar").visible)
            verify(findChild(findChild(page, "metric_signal"), "metricBar").visible)
            compare(metricValue(page, "linkSpeed"), "—")
            compare(findChild(page, "trafficHeadline").text, "0 B")
            compare(findChild(page, "currentAddress").text, L10n.string("monitor.ip.wait_confirm"))
            compare(findChild(page, "currentPlace").text, "")
            verify(findChild(page, "emptyHistory").visible)
            verify(!findChild(page, "emptyExitText").visible)
            verify(!findChild(page, "ipChangeBanner").visible)
        }

        function test_aNewChangeIsAnnouncedInTheBanner() {
            MonitorFixture.forgetIPAnnouncement()
            const page = makePage()
            const banner = findChild(page, "ipChangeBanner")
            verify(banner.visible)
            compare(findChild(banner, "ipTipTitle").text, L10n.string("monitor.ip.tip_change"))
            verify(findChild(banner, "ipTip").text.indexOf("203.0.113.7") >= 0)
            compare(MonitorFixture.ipPosts, 1)
            verify(!findChild(banner, "ipTipAsk").visible, "no assistant configured")
            compare(MonitorFixture.requests, 0)
        }

        function test_theAssistantRewritesTheNotice() {
            MonitorFixture.forgetIPAnnouncement()
            MonitorFixture.setConfigured(true)
            const page = makePage()
            const banner = findChild(page, "ipChangeBanner")
            compare(MonitorFixture.requests, 1, "a new change with a configuration: a rewrite")
            verify(findChild(banner, "ipTipBusy").visible)
            verify(!findChild(banner, "ipTipAsk").visible, "no button while it runs")
            MonitorFixture.answer("Your exit moved to Lisbon; a VPN, probably.")
            tryCompare(findChild(banner, "ipTip"), "text",
                       "Your exit moved to Lisbon; a VPN, probably.")
            compare(findChild(banner, "ipTipTitle").text, L10n.string("monitor.ip.tip_ai"))
            compare(MonitorFixture.ipPosts, 2)
            const ask = findChild(banner, "ipTipAsk")
            verify(ask.visible)
            mouseClick(ask)
            compare(MonitorFixture.requests, 2)
            compare(findChild(banner, "ipTip").text, "Your exit moved to Lisbon; a VPN, probably.",
                    "the rewrite stays until the new reply")
        }

        function test_theWindowChipsShareTheStoredWindow() {
            const page = makePage({}, 3)
            verify(findChild(page, "windowChip_3").selected, "three days on first launch")
            compare(historyCount(page), 5)
            const separators = []
            for (let index = 0; index < 5; ++index) {
                const row = findChild(page, "historyRow_" + index)
                separators.push(row.children[row.children.length - 1].visible)
            }
            compare(separators, [true, true, true, true, false], "none after the last row")
            mouseClick(findChild(page, "windowChip_0"))
            compare(MonitorFixture.networkDefault("ip.history.window.days"), 0)
            tryCompare(findChild(page, "windowChip_0"), "selected", true)
            compare(historyCount(page), 5)
            verify(MonitorFixture.setNetworkDefault("ip.history.window.days", 10))
            waitForRendering(page)
            for (const days of [3, 5, 7, 0])
                verify(!findChild(page, "windowChip_" + days).selected, days)
            compare(historyCount(page), 5)
            verify(MonitorFixture.setNetworkDefault("ip.history.window.days", -1))
            MonitorFixture.publishBareNetwork()
            waitForRendering(page)
            compare(findChild(page, "emptyTitle").text, L10n.string("monitor.ip.empty_all"))
        }

        function test_clearingAsksFirst() {
            const page = makePage()
            const pane = findChild(page, "networkPane")
            mouseClick(findChild(page, "clearHistory"))
            tryVerify(() => pane.confirmation.opened)
            compare(pane.confirmation.message, L10n.string("monitor.clear_history_title"))
            mouseClick(findChild(pane.confirmation.contentItem, "quitCancel"))
            tryVerify(() => !pane.confirmation.visible)
            compare(MonitorFixture.clears, 0)
            mouseClick(findChild(page, "clearHistory"))
            tryVerify(() => pane.confirmation.opened)
            const confirm = findChild(pane.confirmation.contentItem, "quitConfirm")
            compare(confirm.title, L10n.string("monitor.clear"))
            compare(confirm.kind, CVButton.Destructive)
            mouseClick(confirm)
            compare(MonitorFixture.clears, 1)
        }

        function test_thePublicAddressRowFollowsTheLookupPreference() {
            const page = makePage()
            compare(detailValue(page, 9), L10n.string("monitor.ip.lookup_off"))
            verify(MonitorFixture.setNetworkDefault("monitor.publicIPLookupEnabled", true))
            tryCompare(findChild(findChild(page, "detailRow_9"), "detailValue"), "text",
                       "203.0.113.7")
            verify(MonitorFixture.setNetworkDefault("monitor.publicIPLookupEnabled", 1))
            tryCompare(findChild(findChild(page, "detailRow_9"), "detailValue"), "text",
                       L10n.string("monitor.ip.lookup_off"))
        }

        // The network tab with a notice and a few recorded changes, at the smallest window and
        // a large one, in both languages and appearances.
        function test_snapshots() {
            for (const size of [{name: "min", width: 640}, {name: "large", width: 1400}]) {
                inEachLanguage(language => {
                    MonitorFixture.reset()
                    MonitorFixture.forgetIPAnnouncement()
                    const page = makePage({width: size.width, height: 1900}, 3)
                    verify(findChild(page, "ipChangeBanner").visible)
                    if (language === "en") {
                        for (const name of ["ipTip", "emptyTitle", "stabilityText"])
                            verify(!/[\u4e00-\u9fff]/.test(findChild(page, name).text), name)
                    }
                    for (const key of ["download", "upload", "signal", "linkSpeed"]) {
                        const value = findChild(findChild(page, "metric_" + key), "metricValue")
                        const bar = findChild(findChild(page, "metric_" + key), "metricBar")
                        verify(value.x + value.width <= bar.width + 0.5, key + " fits")
                    }
                    saveSnapshots(page, ["monitor-network", language, size.name].join("-"))
                    page.destroy()
                    wait(0)
                })
            }
        }
    }
}

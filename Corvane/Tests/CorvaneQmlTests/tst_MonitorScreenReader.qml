import QtQuick
import QtTest
import Corvane
import CorvaneTest

// What a screen reader reads on the monitor page, with the toolkit's bridge on a private
// accessibility bus as beside a running one, in both languages: every tab's elements are named in
// words of the language (the fixture machine's own names aside), never ids, with states that match
// their roles; a tile reads as its title, value and footer, a process row as its name and value
// with its PID; the interval choices and the tabs mark exactly the chosen one, the recording
// switch reads on or off.
Item {
    id: stage
    width: 1100
    height: 760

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

    TestCase {
        name: "MonitorScreenReader"
        when: windowShown

        // The toolkit's bridge to the accessibility bus is on, as beside a running screen reader.
        function initTestCase() {
            verify(AccessibilityAudit.startEvents(), "assistive technology is on")
            AccessibilityAudit.stopEvents()
        }

        // The fixture machine, its processes, volumes and sensors, and the places its public
        // address was seen at.
        readonly property var shownNames: ["ThinkPad X1 Carbon", "Iris Xe", "Intel", "NVIDIA",
            "GeForce", "RTX", "Debian GNU/Linux 12 (bookworm)", "Lisbon", "Portugal", "firefox",
            "code", "Xorg", "pipewire", "gnome-shell", "python3", "node", "dockerd", "rustc",
            "Root", "BACKUP", "share", "core22", "nvme0n1p2", "sdb1", "loop3", "coretemp",
            "thinkpad", "acpitz", "amdgpu", "nvme", "iwlwifi", "wlp0s20f3", "eth0", "Wi-Fi"]

        property var page: null

        function init() {
            MonitorFixture.reset()
            AppNavigator.monitorTab = AppNavigator.Dashboard
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            AppNavigator.monitorTab = AppNavigator.Dashboard
            verify(TestEnvironment.setDefault("app.language", "en"))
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

        function named(name, within) {
            const found = findChild(within || page, name)
            verify(found, name)
            return found
        }

        function test_everyTabReadsInTheInterfaceLanguage_data() {
            return [{tag: "en", language: "en"}, {tag: "zh-Hans", language: "zh-Hans"}]
        }

        function test_everyTabReadsInTheInterfaceLanguage(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            makePage()
            for (const entry of AppNavigator.monitorTabs) {
                AppNavigator.monitorTab = entry.tab
                wait(50)
                waitForRendering(stage)
                compare(AccessibilityAudit.problems(stage), [], entry.titleKey)
                compare(AccessibilityAudit.treeProblems(stage.Window.contentItem, data.language,
                                                        shownNames), [], entry.titleKey)
            }
        }

        function test_tilesAndRowsReadWithTheirValues() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            makePage()
            const cpu = AccessibilityAudit.describe(named("tile_cpu"))
            // qmllint disable type
            compare(cpu.roleName, "Button")
            // qmllint enable type
            compare(cpu.name, "CPU, 42%, " + findChild(named("tile_cpu"), "tileFooter").text)
            compare(cpu.description, "Open CPU details")
            const ram = AccessibilityAudit.describe(named("tile_ram"))
            compare(ram.name, "Memory, 9.0 / 16 GB, 75% used")

            const row = AccessibilityAudit.describe(named("processRow_0", named("topProcessList")))
            compare(row.roleName, "ListItem")
            compare(row.name, "firefox, 40.0%")
            compare(row.description, "PID 400")

            // A tile without a reading says so in words, never as a dash.
            MonitorFixture.advance(30)
            MonitorFixture.publishSample()
            const stale = AccessibilityAudit.describe(named("tile_cpu")).name
            verify(stale.startsWith("CPU, No reading"), stale)
        }

        function test_choicesAndSwitchesMarkTheirState() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            makePage()
            // qmllint disable type
            const choices = ["interval_1", "interval_5", "interval_30"].map(name => named(name))
            // qmllint enable type
            MonitorFixture.setInterval(5)
            compare(AccessibilityAudit.choiceProblems(choices, 1), [])
            MonitorFixture.setInterval(30)
            compare(AccessibilityAudit.choiceProblems(choices, 2), [])

            const tabs = AppNavigator.monitorTabs.map((entry, index) => named("tab_" + index))
            AppNavigator.monitorTab = AppNavigator.History
            wait(50)
            compare(AccessibilityAudit.choiceProblems(tabs, AppNavigator.History), [])

            const recording = named("monitor.history.record")
            for (let flip = 0; flip < 2; ++flip) {
                compare(AccessibilityAudit.switchProblems(recording, recording.on), [])
                const was = recording.on
                recording.clicked()
                MonitorFixture.drainHistory()
                tryVerify(() => recording.on !== was, 5000, "the switch turns")
            }
        }
    }
}

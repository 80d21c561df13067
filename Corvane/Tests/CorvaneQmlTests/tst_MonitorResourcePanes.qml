import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The monitor page's processor, memory, GPU, disk and sensors tabs over the fixture's samples:
// what each shows fresh, stale and empty, the per-core grid's columns as the page narrows and
// widens, the focused process, the disk activity card ageing out on its own, the volume menu,
// and snapshots of every tab in both languages and appearances at the smallest and a large width.
Rectangle {
    id: stage
    width: 1500
    height: 1600
    color: CVTheme.content

    Component {
        id: pageComponent
        MonitorCenterView {
            width: 960
            height: 1550
            dashboardModel: MonitorFixture.dashboardModel
            panesModel: MonitorFixture.panesModel
            statusLine: MonitorFixture.statusLine
            reduceMotion: true
        }
    }

    ComponentTestCase {
        id: testCase
        name: "MonitorResourcePanes"
        // The fixture machine's processes, hardware, volumes and sensors.
        shownNames: ["firefox", "code", "pipewire", "gnome-shell", "node", "dockerd", "rustc",
            "rsync", "ThinkPad X1 Carbon", "Iris Xe", "GeForce RTX 3050 Laptop", "Root", "BACKUP",
            "Fan 1", "CPU package", "GPU edge", "Battery voltage"]

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            MonitorFixture.reset()
            AppNavigator.monitorFocusPID = undefined
        }

        function cleanup() {
            TestEnvironment.removeDefault("app.appearance")
            verify(TestEnvironment.setDefault("app.language", "en"))
            AppNavigator.monitorTab = AppNavigator.Dashboard
        }

        function makePage(tab, variant, properties) {
            AppNavigator.monitorTab = tab
            MonitorFixture.publishPanes(variant || "full")
            const page = createTemporaryObject(pageComponent, stage, properties || {})
            page.pageModel = MonitorFixture.makePageModel(page)
            waitForRendering(page)
            return page
        }

        function texts(item, name) {
            const found = []
            const visit = node => {
                if (node.objectName === name && node.visible)
                    found.push(node.text !== undefined ? node.text : node.value)
                const children = node.children
                for (let index = 0; children && index < children.length; ++index)
                    if (children[index])
                        visit(children[index])
            }
            visit(item)
            return found
        }

        function count(item, name) {
            let found = 0
            const visit = node => {
                if (node.objectName === name && node.visible)
                    ++found
                const children = node.children
                for (let index = 0; children && index < children.length; ++index)
                    if (children[index])
                        visit(children[index])
            }
            visit(item)
            return found
        }

        function test_theProcessorTab() {
            AppNavigator.monitorFocusPID = 402
            const page = makePage(AppNavigator.CPU)
            compare(findChild(page, "cpuRing").center, "42%")
            compare(texts(page, "splitRow"), ["14%", "28%", "58%"])
            verify(findChild(page, "cpuTrend").visible)
            const grid = findChild(page, "coreGrid")
            compare(grid.columns, 4)
            compare(texts(grid, "coreLabel"), ["C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7"])
            const list = findChild(page, "paneProcessList")
            verify(findChild(list, "processRow_9") !== null)
            compare(findChild(list, "processRow_10"), null, "ten rows at most")
            compare(list.highlightPID, 402)
        }

        function test_theCoreGridFollowsItsWidth() {
            const page = makePage(AppNavigator.CPU, "full", {width: 480})
            const grid = findChild(page, "coreGrid")
            verify(grid.width < 224, grid.width)
            compare(grid.columns, 2)
            page.width = 960
            tryCompare(grid, "columns", 4)
            const pane = findChild(page, "cpuSplit").parent
            pane.gridWidthChanged(224)
            compare(pane.coreGridColumns, 4)
            pane.gridWidthChanged(223.5)
            compare(pane.coreGridColumns, 2)
        }

        function test_staleReadingsShowDashes() {
            const page = makePage(AppNavigator.CPU, "stale")
            compare(findChild(page, "cpuRing").center, "\u2014")
            compare(findChild(page, "cpuRing").progress, 0)
            compare(texts(page, "splitRow"), ["\u2014", "\u2014", "\u2014"])
            verify(!findChild(page, "coreGrid").visible, "the per-core card holds its title alone")
            verify(findChild(page, "cpuTrend").visible, "the trend stays")
            AppNavigator.monitorTab = AppNavigator.RAM
            waitForRendering(page)
            compare(findChild(page, "ramRing").center, "\u2014")
            compare(findChild(findChild(page, "pressureBadge"), "badgeText").text,
                    L10n.string("memory.pressure.unknown"))
            compare(findChild(page, "pressureBadge").tint, CVTheme.secondary)
        }

        function test_theMemoryTab() {
            const page = makePage(AppNavigator.RAM)
            compare(findChild(page, "ramRing").center, "75%")
            compare(findChild(findChild(page, "pressureBadge"), "badgeText").text,
                    L10n.string("memory.pressure.normal"))
            compare(findChild(page, "pressureBadge").tint, CVTheme.success)
            compare(count(page, "breakdownRow"), 6)
            verify(findChild(findChild(page, "ramTrendCard"), "trendChart").drawn)
            compare(count(findChild(page, "ramProcesses"), "processName"), 4)
        }

        function test_theGPUTab() {
            const page = makePage(AppNavigator.GPU)
            compare(findChild(page, "gpuTitle").title, "Iris Xe")
            compare(findChild(page, "gpuRing").center, "12%")
            compare(texts(page, "gpuDetail"), ["Intel", "12%", "Iris Xe"])
            compare(count(page, "otherGPU"), 1)
            verify(!findChild(page, "gpuEmptyCard").visible)
            MonitorFixture.publishPanes("empty")
            waitForRendering(page)
            verify(findChild(page, "gpuEmptyCard").visible)
            verify(!findChild(page, "gpuSplit").visible)
            compare(count(page, "otherGPU"), 0)
        }

        function test_theDiskTab() {
            const page = makePage(AppNavigator.Disk)
            const activity = findChild(page, "diskActivityCard")
            verify(activity.activity.fresh)
            compare(count(activity, "activityRow"), 3)
            verify(findChild(page, "diskNote").visible)
            const usb = findChild(page, "volumeCard_sdb1:/media/me/BACKUP")
            compare(findChild(usb, "volumePercent").text, "93%")
            compare(findChild(usb, "usageBar").tint, CVTheme.warning)
            // The kind's tint marks the symbol and the badge alike.
            compare(findChild(usb, "volumeSymbol").color, CVTheme.accent)
            compare(findChild(usb, "kindBadge").tint, CVTheme.accent)
            verify(findChild(usb, "ejectable").visible)
            const image = findChild(page, "volumeCard_loop3:/snap/core22/1380")
            compare(findChild(image, "usageBar").tint, CVTheme.tertiary)
            compare(findChild(image, "volumePercent").color, CVTheme.accent)
            compare(findChild(image, "volumeSymbol").symbol, "opticaldisc")
            compare(findChild(image, "volumeSymbol").color, CVTheme.tertiary)
            compare(findChild(image, "kindBadge").tint, CVTheme.tertiary)
            const share = findChild(page, "volumeCard_/mnt/share")
            compare(count(share, "volumeRow"), 4, "no device line")

            // 16 seconds on and nothing published: the card notices by itself.
            MonitorFixture.advance(16)
            tryVerify(() => findChild(activity, "unavailableNote").visible, 3000)
            compare(count(activity, "activityRow"), 0)
            verify(findChild(activity, "scopeNote").visible)
        }

        function test_theVolumeMenuRevealsAndCopiesTheMountPoint() {
            const page = makePage(AppNavigator.Disk)
            const usb = findChild(page, "volumeCard_sdb1:/media/me/BACKUP")
            mouseClick(usb, 40, 20, Qt.RightButton)
            tryVerify(() => usb.menu.opened)
            usb.menu.itemAt(0).triggered()
            compare(MonitorFixture.revealed.length, 1)
            compare(MonitorFixture.revealed[0], "/media/me/BACKUP")
            usb.forceActiveFocus()
            keyClick(Qt.Key_Menu)
            tryVerify(() => usb.menu.opened)
            usb.menu.itemAt(1).triggered()
            compare(TestEnvironment.clipboardText(), "/media/me/BACKUP")
        }

        function test_withoutVolumesTheDiskTabShowsItsEmptyCard() {
            const page = makePage(AppNavigator.Disk, "empty")
            verify(findChild(page, "diskEmptyCard").visible)
            verify(!findChild(page, "diskNote").visible)
            verify(findChild(page, "unavailableNote").visible)
        }

        function test_theSensorsTab() {
            const page = makePage(AppNavigator.Sensors)
            const titles = [0, 1, 2].map(index =>
                findChild(findChild(page, "sensorGroup_" + index), "groupTitle").title)
            compare(titles, [L10n.string("monitor.sensors.fan_title"),
                             L10n.string("monitor.sensors.temp_group"),
                             L10n.string("monitor.sensors.other_title")])
            const hot = findChild(findChild(page, "sensorRow_k10temp/Tctl"), "sensorValue")
            compare(hot.text, "91.3 °C")
            compare(hot.color, CVTheme.danger)
            compare(findChild(findChild(page, "sensorRow_amdgpu/edge"), "sensorValue").color,
                    CVTheme.warning)
            compare(count(findChild(page, "sensorGroup_1"), "sensorSeparator"), 2)
            MonitorFixture.publishPanes("empty")
            waitForRendering(page)
            verify(findChild(page, "sensorsEmptyCard").visible)
            compare(findChild(page, "emptyTitle").text, L10n.string("monitor.sensors.no_smc_title"))
        }

        // Every tab at the smallest window and a large one, in both languages and appearances.
        function test_snapshots() {
            const tabs = [{name: "cpu", tab: AppNavigator.CPU}, {name: "ram", tab: AppNavigator.RAM},
                          {name: "gpu", tab: AppNavigator.GPU}, {name: "disk", tab: AppNavigator.Disk},
                          {name: "sensors", tab: AppNavigator.Sensors}]
            for (const size of [{name: "min", width: 640}, {name: "large", width: 1400}]) {
                inEachLanguage(language => {
                    for (const entry of tabs) {
                        MonitorFixture.reset()
                        const page = makePage(entry.tab, "full", {width: size.width, height: 1550})
                        if (language === "en") {
                            for (const name of ["rowLabel", "rowValue", "sectionTitle", "noticeText"])
                                for (const text of texts(page, name))
                                    verify(!/[\u4e00-\u9fff]/.test(text), text)
                        }
                        saveSnapshots(page, ["monitor", entry.name, language, size.name].join("-"))
                        page.destroy()
                        wait(0)
                    }
                })
            }
        }
    }
}

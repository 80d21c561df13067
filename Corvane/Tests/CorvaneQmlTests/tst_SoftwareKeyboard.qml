pragma ComponentBehavior: Bound

import QtQuick
import Corvane
import CorvaneTest

// The software page and both uninstall sheets driven with the keyboard alone over a real software
// service with fixture inventories: the Tab chain of each list (the search field included, each
// stop with its ring), typing a search and Escape out of it, an application's sheet from its
// row's button to the done view with the keyboard on each phase's way forward, and the tool sheet.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: pageComponent
        SoftwareView {
            width: stage.width
            height: stage.height
        }
    }

    ComponentTestCase {
        id: testCase
        name: "SoftwareKeyboard"

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            SoftwareFixture.reset(false)
            page = createTemporaryObject(pageComponent, stage, {model: SoftwareFixture.model})
            verify(page)
            page.model.startCurrentScan()
            tryVerify(() => page.model.hasInventory && !page.model.isScanning, 15000)
            waitForRendering(stage)
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            SoftwareFixture.clearRequests()
            SoftwareFixture.release()
            TestEnvironment.removeDefault("app.language")
            TestEnvironment.removeDefault("app.appearance")
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        function tabTo(name, test) {
            for (let press = 0; press < 120; ++press) {
                keyClick(Qt.Key_Tab)
                const item = focused()
                if (item && item.objectName === name && (!test || test(item)))
                    return item
            }
            fail("Tab never reached " + name)
        }

        function focusOn(name) {
            tryVerify(() => focused() && focused().objectName === name, 5000,
                      "the keyboard is on " + name + ", not " + (focused() ? focused().objectName : "nothing"))
            // The ring fades in; under load it may still be on its way when the focus arrives.
            tryVerify(() => FocusRingProbe.showsRing(focused()), 2000, name + " shows its ring")
        }

        function test_tabReachesEveryControlOfBothLists() {
            compare(AccessibilityAudit.focusProblems(stage), [], "applications")
            // The scan left the focus on the search field; the walk starts at the page's top.
            compare(focused().objectName, "software.search")
            findChild(findChild(page, "software.kindTabs"), "tab_0").forceActiveFocus(Qt.TabFocusReason)
            const chain = AccessibilityAudit.tabChain(stage)
            const apps = chain.map(stop => stop.item.objectName)
            const labels = chain.map(stop => stop.label)
            for (const stop of ["software.kindTabs", "software.search", "software.sort", "software.rescan"])
                verify(labels.some(label => label.indexOf(stop) >= 0), stop + " is not in the chain: " + labels)
            verify(apps.filter(name => name === "software.appAction").length >= 4, apps)
            verify(apps.indexOf("software.search") < apps.indexOf("software.appAction"), "reading order")
            compare(AccessibilityAudit.rowOrderProblems(findChild(page, "software.appList")), [])

            page.model.listKind = SoftwareListChoice.Tools
            page.model.startCurrentScan()
            tryVerify(() => page.model.hasInventory && !page.model.isScanning, 15000)
            waitForRendering(stage)
            compare(AccessibilityAudit.focusProblems(stage), [], "tools")
            const tools = AccessibilityAudit.tabChain(stage).map(stop => stop.item.objectName)
            verify(tools.filter(name => name === "software.toolAction").length >= 2, tools)
            verify(tools.indexOf("software.search") >= 0, tools)
            compare(AccessibilityAudit.rowOrderProblems(findChild(page, "software.cliList")), [])
        }

        // A scan started from the invitation by keyboard leaves the focus on the page once the
        // invitation goes, not on nothing.
        function test_theFocusMovesOnAfterAScanStartedByKeyboard() {
            page.destroy()
            SoftwareFixture.reset(false)
            page = createTemporaryObject(pageComponent, stage, {model: SoftwareFixture.model})
            waitForRendering(stage)
            verify(page.model.showsEntry)
            const start = findChild(page, "software.scanPrimary")
            start.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryVerify(() => page.model.hasInventory && !page.model.isScanning, 15000)
            waitForRendering(stage)
            tryVerify(() => CVFocus.holdsFocus(page) && !CVFocus.isLost(page), 2000,
                      "the focus after the scan: " + (focused() ? focused().objectName : "nothing"))
            verify(focused() !== start && focused().visible, focused().objectName)
        }

        function test_searchByKeyboard() {
            const search = tabTo("software.search")
            verify(FocusRingProbe.showsRing(search))
            // The field's ring, for people to look at, at the smallest and a large window.
            const sizes = [{name: "min", width: 640, height: 452}, {name: "large", width: 1600, height: 952}]
            inEachLook({sizes: sizes, stage: stage, item: stage}, look => {
                verify(FocusRingProbe.showsRing(search))
                grabImage(stage).save(
                    TestEnvironment.snapshotPath("software-keyboard-search-" + look.label + ".png"))
            })
            stage.width = 1100
            stage.height = 720
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_T)
            keyClick(Qt.Key_U)
            tryCompare(page.model, "query", "stu")
            keyClick(Qt.Key_Escape)
            tryCompare(page.model, "query", "")
            compare(search.text, "")
            compare(focused(), search, "Escape empties the field and leaves the keyboard there")
        }

        function test_anApplicationsSheetByKeyboard() {
            const button = tabTo("software.appAction", item => item.Accessible.name === "Uninstall Notes")
            keyClick(Qt.Key_Return)
            tryVerify(() => page.appSheet.opened)
            tryCompare(page.model.appSheet, "phase", UninstallSheetModel.Preview)
            focusOn("uninstall.primary")
            const sheetChain = AccessibilityAudit.tabChain(page.appSheet.contentItem)
            verify(sheetChain.length >= 4, sheetChain.map(stop => stop.label))
            for (const stop of sheetChain)
                verify(stop.inRoot && stop.focusRing && stop.onScreen, stop.label)
            tabTo("uninstall.primary")

            // The question: its action has the keyboard, Escape backs out to where it was.
            keyClick(Qt.Key_Return)
            verify(page.model.appSheet.confirm)
            focusOn("dialogAction")
            keyClick(Qt.Key_Tab)
            focusOn("dialogCancel")
            keyClick(Qt.Key_Tab)
            focusOn("dialogAction")
            keyClick(Qt.Key_Escape)
            verify(!page.model.appSheet.confirm)
            focusOn("uninstall.primary")

            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            tryCompare(page.model.appSheet, "phase", UninstallSheetModel.Done, 20000)
            focusOn("uninstall.done")
            keyClick(Qt.Key_Return)
            tryVerify(() => !page.appSheet.visible)
        }

        function test_aToolsSheetByKeyboard() {
            page.model.listKind = SoftwareListChoice.Tools
            page.model.startCurrentScan()
            tryVerify(() => page.model.hasInventory && !page.model.isScanning, 15000)
            waitForRendering(stage)
            tabTo("software.toolAction", item => item.enabled && item.Accessible.name.startsWith("Uninstall "))
            keyClick(Qt.Key_Space)
            tryVerify(() => page.cliSheet.opened)
            focusOn("cliUninstall.uninstall")
            for (const stop of AccessibilityAudit.tabChain(page.cliSheet.contentItem))
                verify(stop.inRoot && stop.focusRing && stop.onScreen, stop.label)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !page.cliSheet.visible)
            compare(page.model.cliTarget.id, "")
        }
    }
}

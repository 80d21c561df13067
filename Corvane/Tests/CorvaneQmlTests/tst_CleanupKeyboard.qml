pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The cleanup page driven with the keyboard alone, over the fixture's real cleanup service: scan,
// open a category, move down its rows, tick an item, open a row's context menu, confirm the
// Trash run (after one cancel with Escape) and close the done summary. Every step is a key event.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: pageComponent
        CleanupView {
            width: stage.width
            height: stage.height
        }
    }

    TestCase {
        id: testCase
        name: "CleanupKeyboard"
        when: windowShown

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            CleanupFixture.release()
            TestEnvironment.removeDefault("app.language")
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        // Presses Tab until the item named `name` has focus, and returns it.
        function tabTo(name) {
            for (let press = 0; press < 80; ++press) {
                keyClick(Qt.Key_Tab)
                const item = focused()
                if (item && item.objectName === name)
                    return item
            }
            fail("Tab never reached " + name)
        }

        // Tab in each state of the page reaches every control, each with its ring and on screen;
        // inside the confirmation sheet it stays in the sheet.
        function test_tabReachesEveryControlWithItsRing() {
            CleanupFixture.reset(false)
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            waitForRendering(stage)
            compare(AccessibilityAudit.focusProblems(stage), [], "idle")

            page.model.runScan(false)
            tryVerify(() => page.model.content === CleanupPageModel.Preview
                      && page.model.hasFreshPreview, 10000)
            page.model.toggleCategory("userCache")
            waitForRendering(stage)
            compare(AccessibilityAudit.focusProblems(stage), [], "preview")
            const preview = AccessibilityAudit.tabChain(stage).map(stop => stop.item.objectName)
            verify(preview.indexOf("cleanup.toggleGroup.userCache") >= 0, preview)

            page.model.setItemSelected("app", true)
            page.model.requestConfirmation()
            tryVerify(() => page.confirmSheet.opened)
            waitForRendering(stage)
            const sheet = AccessibilityAudit.tabChain(page.confirmSheet.contentItem)
            verify(sheet.length >= 2, sheet.map(stop => stop.label))
            for (const stop of sheet) {
                verify(stop.inRoot, stop.label + " lies outside the sheet")
                verify(stop.focusRing && stop.onScreen, stop.label)
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => !page.confirmSheet.visible)
        }

        // Rows made after the list first showed (categories opened one by one) still come in the
        // Tab chain where they stand, not after every row made before them.
        function test_tabFollowsTheRowsInReadingOrderAfterCategoriesOpen() {
            CleanupFixture.reset(false)
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            page.model.runScan(false)
            tryVerify(() => page.model.content === CleanupPageModel.Preview
                      && page.model.hasFreshPreview, 10000)
            waitForRendering(stage)
            const list = findChild(page, "previewList")
            const prefix = "cleanup.toggleGroup."
            const categories = AccessibilityAudit.tabChain(list)
                .map(stop => stop.item.objectName)
                .filter(name => name.startsWith(prefix))
                .map(name => name.slice(prefix.length))
            verify(categories.length >= 3, categories)
            for (const category of categories.slice().reverse()) {
                page.model.toggleCategory(category)
                waitForRendering(stage)
            }
            const inList = AccessibilityAudit.tabChain(list).filter(stop => stop.inRoot)
            verify(inList.length > 2 * categories.length, inList.map(stop => stop.label))
            compare(AccessibilityAudit.rowOrderProblems(list), [])
        }

        // The step list is one Tab stop: Tab lands on a step, Down, Up, End and Home move through
        // the steps with the ring on each, and Tab goes on to the page; Shift+Tab comes back.
        function test_theStepListIsWalkedByArrows() {
            CleanupFixture.reset(false)
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            tryVerify(() => focused() && focused().objectName === "cleanup.scanPrimary")
            keyClick(Qt.Key_Backtab)
            const stageIDs = page.model.stageIDs
            tryVerify(() => focused() && focused().objectName === "scan.step." + stageIDs[0], 2000,
                      focused() ? focused().objectName : "nothing")
            const names = [focused().objectName]
            for (let press = 1; press < stageIDs.length; ++press) {
                keyClick(Qt.Key_Down)
                names.push(focused().objectName)
                verify(findChild(focused(), "focusRing").visible, focused().objectName)
            }
            compare(names, stageIDs.map(id => "scan.step." + id))
            const list = findChild(page, "stepList")
            const last = focused()
            const bottom = last.mapToItem(list, 0, last.height).y
            verify(bottom <= list.height + 1, "the last step is scrolled into view")
            keyClick(Qt.Key_Down)
            compare(focused(), last, "Down stops at the last step")
            keyClick(Qt.Key_Home)
            compare(focused().objectName, names[0])
            keyClick(Qt.Key_End)
            compare(focused(), last)
            // The focused step's ring, for people to look at, at the smallest and a large size.
            for (const size of [{name: "min", width: 640, height: 452},
                                {name: "large", width: 1600, height: 952}]) {
                stage.width = size.width
                stage.height = size.height
                for (const language of ["en", "zh-Hans"]) {
                    verify(TestEnvironment.setDefault("app.language", language))
                    for (const appearance of ["light", "dark"]) {
                        verify(TestEnvironment.setDefault("app.appearance", appearance))
                        waitForRendering(stage)
                        // New rows for the new language: the focus stays on the same step.
                        tryVerify(() => focused() && focused().objectName === names[names.length - 1])
                        verify(findChild(focused(), "focusRing").visible)
                        const shownAt = focused().mapToItem(list, 0, 0).y
                        verify(shownAt >= 0 && shownAt + focused().height <= list.height + 1,
                               "the focused step is in view: " + shownAt)
                        const path = TestEnvironment.snapshotPath(
                            ["cleanup-step-focus", language, appearance, size.name].join("-") + ".png")
                        grabImage(stage).save(path)
                        compare(TestEnvironment.languageProblems(stage, language), [], path)
                    }
                }
            }
            TestEnvironment.removeDefault("app.appearance")
            verify(TestEnvironment.setDefault("app.language", "en"))
            stage.width = 1100
            stage.height = 720
            waitForRendering(stage)
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "cleanup.scanPrimary", "Tab leaves the list for the page")
            keyClick(Qt.Key_Backtab)
            compare(focused().objectName, names[names.length - 1],
                    "Shift+Tab comes back to the step it left")
        }

        function test_aCleanupFromScanToDoneSummary() {
            CleanupFixture.reset(false)
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            verify(page)
            waitForRendering(stage)

            // The page opens with the focus on its invitation to scan.
            tryVerify(() => focused() && focused().objectName === "cleanup.scanPrimary", 2000,
                      "the focus at start")
            const scan = focused()
            verify(findChild(scan, "focusRing").visible, "the focused card shows its ring")
            keyClick(Qt.Key_Space)
            tryVerify(() => page.model.content === CleanupPageModel.Preview
                      && page.model.hasFreshPreview, 10000)
            waitForRendering(stage)
            // The preview takes the focus on its first control as the scan ends.
            const preview = findChild(page, "cleanupPreview")
            tryVerify(() => CVFocus.holdsFocus(preview) && !CVFocus.isLost(preview), 2000,
                      "the focus after the scan: " + (focused() ? focused().objectName : "nothing"))

            // A category's disclosure: Right opens, Left closes, Return toggles.
            const disclosure = tabTo("cleanup.toggleGroup.userCache")
            verify(findChild(disclosure, "focusRing").visible)
            verify(!page.model.isExpanded("userCache"))
            keyClick(Qt.Key_Right)
            tryVerify(() => page.model.isExpanded("userCache"))
            keyClick(Qt.Key_Left)
            tryVerify(() => !page.model.isExpanded("userCache"))
            keyClick(Qt.Key_Return)
            tryVerify(() => page.model.isExpanded("userCache"))
            waitForRendering(stage)

            // Down moves to the category's first item, Up back to its header.
            keyClick(Qt.Key_Down)
            tryVerify(() => focused() && focused().objectName === "cleanup.item.app", 5000,
                      "Down reaches the first item")
            keyClick(Qt.Key_Up)
            tryVerify(() => focused() && focused().objectName.startsWith("cleanup.selectGroup.userCache"),
                      5000, "Up goes back to the header")
            keyClick(Qt.Key_Down)
            tryVerify(() => focused() && focused().objectName === "cleanup.item.app")
            keyClick(Qt.Key_Space)
            tryCompare(page.model, "selectedCount", 1, 5000)
            // The focused item's ring, for people to look at, in both appearances.
            for (const appearance of ["light", "dark"]) {
                verify(TestEnvironment.setDefault("app.appearance", appearance))
                waitForRendering(stage)
                const path = TestEnvironment.snapshotPath("cleanup-keyboard-focus-" + appearance + ".png")
                grabImage(stage).save(path)
                verify(TestEnvironment.isNonEmptyFile(path), path)
                compare(TestEnvironment.languageProblems(stage, TestEnvironment.interfaceLanguage()),
                        [], path + ": texts not in the interface language")
            }
            TestEnvironment.removeDefault("app.appearance")

            // The row's context menu opens from the keyboard and Escape closes it.
            let row = focused()
            while (row && row.contextMenu === undefined)
                row = row.parent
            verify(row, "the item's row")
            const menu = row.contextMenu
            keyClick(Qt.Key_F10, Qt.ShiftModifier)
            tryVerify(() => menu.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            compare(focused().objectName, "cleanup.item.app", "Escape gives focus back to the row")

            // The clean button opens the sheet; Escape cancels it, Return confirms it.
            // The sheet opens on its confirm button and gives the focus back as it is cancelled.
            tabTo("cleanup.cleanSelected")
            keyClick(Qt.Key_Return)
            tryVerify(() => page.confirmSheet.opened)
            tryVerify(() => focused() && focused().objectName === "confirmButton", 2000,
                      "the focus in the sheet")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !page.confirmSheet.visible)
            compare(page.model.content, CleanupPageModel.Preview)
            tryVerify(() => focused() && focused().objectName === "cleanup.cleanSelected", 2000,
                      "the focus back from the sheet")
            keyClick(Qt.Key_Space)
            tryVerify(() => page.confirmSheet.opened)
            keyClick(Qt.Key_Return)
            tryVerify(() => page.model.content === CleanupPageModel.Done, 20000)
            waitForRendering(stage)

            // The summary appears with the focus on Done, and after Done the invitation has it.
            tryVerify(() => focused() && focused().objectName === "cleanup.finish", 2000,
                      "the focus on the done screen")
            keyClick(Qt.Key_Return)
            tryVerify(() => page.model.content !== CleanupPageModel.Done)
            tryVerify(() => CVFocus.holdsFocus(page) && !CVFocus.isLost(page), 2000,
                      "the focus after Done: " + (focused() ? focused().objectName : "nothing"))
        }
    }
}

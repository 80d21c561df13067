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

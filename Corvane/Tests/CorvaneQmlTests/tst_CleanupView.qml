import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The cleanup page over a real cleanup service with a fixture home: each state of the page, the
// confirmation sheet and its permanent-removal warning, the run to the done summary, and a
// category focus request; snapshots of each state in both languages.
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
        name: "CleanupView"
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
            stage.height = 720
        }

        function makePage(holds) {
            CleanupFixture.reset(holds)
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            verify(page)
            return page
        }

        function named(name) {
            const found = findChild(page, name)
            verify(found, name)
            return found
        }

        // A child that the list lays out on a later frame.
        function shown(name) {
            tryVerify(() => findChild(page, name) !== null, 10000, name)
            return findChild(page, name)
        }

        function scanToPreview() {
            page.model.runScan(false)
            tryVerify(() => page.model.content === "preview" && page.model.hasFreshPreview, 10000)
        }

        // Saves the stage as cleanup-<name>-en.png and cleanup-<name>-zh-Hans.png.
        function snapshots(name) {
            for (const language of ["en", "zh-Hans"]) {
                verify(TestEnvironment.setDefault("app.language", language))
                waitForRendering(stage)
                const path = TestEnvironment.snapshotPath("cleanup-" + name + "-" + language + ".png")
                const image = grabImage(stage)
                image.save(path)
                verify(TestEnvironment.isNonEmptyFile(path), path)
            }
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function test_idle() {
            makePage(false)
            compare(page.content, "idle")
            const card = named("cleanup.scanPrimary")
            compare(card.title, "Start Scan")
            verify(!named("cleanupActionBar").visible)
            snapshots("idle")
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            compare(card.title, "开始扫描")
        }

        function test_scanningShowsWhatWasFoundAndStops() {
            makePage(true)
            page.model.runScan(false)
            tryVerify(() => page.model.content === "scanning" && page.model.hasGroups, 10000)
            const card = named("cleanup.stopScan")
            compare(card.title, "App Caches")
            verify(named("previewList").count >= 1)
            snapshots("scanning")
            card.stop()
            tryVerify(() => page.model.content === "stopped", 10000)
            compare(named("cleanup.resumeScan").detail, "What was found so far is kept below")
        }

        function test_preview() {
            makePage(false)
            scanToPreview()
            page.model.toggleCategory("userCache")
            page.model.toggleCategory("trash")
            page.model.selectLowRisk()
            tryVerify(() => named("cleanupActionBar").visible)
            const busy = shown("cleanup.item.busy")
            verify(!busy.enabled, "an item in use cannot be ticked")
            tryVerify(() => shown("cleanup.item.app").isOn)
            snapshots("preview")
            // The rows' own texts follow the interface language.
            const refusal = () => findChild(shown("cleanup.item.busy"), "itemExplanation").text
            const english = refusal()
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            tryVerify(() => refusal() !== english && /[\u4e00-\u9fff]/.test(refusal()), 10000)
        }

        function test_sheetWarnsOnlyWhenTrashItemsAreSelected() {
            makePage(false)
            scanToPreview()
            page.model.setItemSelected("app", true)
            page.model.requestConfirmation()
            const popup = page.confirmSheet
            tryVerify(() => popup.opened)
            const sheet = page.confirmSheetContent
            verify(sheet)
            compare(findChild(sheet, "sheetTitle").text, "Move the selected items to the Trash?")
            verify(findChild(sheet, "trashSection").visible)
            verify(!findChild(sheet, "permanentSection").visible)
            compare(findChild(sheet, "confirmButton").text, "Move to Trash")
            // A path row reveals what exists at its path, and copies the path.
            const row = findChild(findChild(sheet, "trashSection"), "pathRow")
            verify(row)
            const scroller = findChild(sheet, "sheetScroller")
            tryVerify(() => {
                const point = row.mapToItem(scroller, 10, 5)
                return point.y > 0 && point.y < scroller.height
            }, 10000, "the path row is laid out inside the sheet's list")
            mouseClick(row, 10, 5, Qt.RightButton)
            const rowMenu = sheet.pathMenu
            tryVerify(() => rowMenu.opened)
            verify(rowMenu.itemAt(0).visible, "reveal is offered for an existing path")
            rowMenu.itemAt(0).triggered()
            compare(CleanupFixture.revealed(), CleanupFixture.homePath("Library/Caches/App"))
            rowMenu.close()
            tryVerify(() => !rowMenu.visible)
            snapshots("confirm-trash")
            sheet.cancelled()
            tryVerify(() => !popup.visible)

            page.model.setItemSelected("old", true)
            page.model.requestConfirmation()
            tryVerify(() => popup.opened)
            verify(findChild(sheet, "permanentSection").visible)
            verify(findChild(findChild(sheet, "permanentSection"), "permanentWarning").visible)
            compare(findChild(sheet, "confirmButton").text, "Clean and Remove")
            snapshots("confirm-mixed")
            sheet.cancelled()
        }

        function test_confirmingRunsToTheDoneSummary() {
            makePage(false)
            scanToPreview()
            page.model.setItemSelected("app", true)
            page.model.setItemSelected("pair", true)
            page.model.requestConfirmation()
            tryVerify(() => page.confirmSheet.opened)
            page.confirmSheetContent.confirmed()
            tryVerify(() => page.model.content === "done", 20000)
            compare(named("doneTitle").text, "Cleanup Complete")
            // The pair counts with both of its paths.
            compare(named("doneSummaryLine").text, "3 items cleaned · 120.9 MB moved to the Trash")
            snapshots("done")
            named("cleanup.finish").clicked()
            tryVerify(() => page.model.content !== "done")
        }

        function test_aFocusRequestOpensAndScrollsToItsCategory() {
            stage.height = 460
            makePage(false)
            page.model.focusCategory("trash")
            page.model.toggleCategory("userCache")
            page.model.toggleCategory("installerPackages")
            scanToPreview()
            verify(page.model.isExpanded("trash"))
            // The request ends only once the finished preview's list has shown the header.
            tryCompare(page.model, "scrollTarget", "", 20000)
            const list = named("previewList")
            const index = page.model.rowModel.indexOf("header:trash")
            verify(index >= 0)
            verify(list.contentY > list.originY, "the list moved")
            // The header is brought to the top, or as near as the end of the list allows.
            tryVerify(() => {
                const header = list.itemAtIndex(index)
                if (!header || header.y < list.contentY - 1
                        || header.y + header.height > list.contentY + list.height + 1)
                    return false
                return list.atYEnd || Math.abs(header.y - list.contentY) < 1
            }, 20000, "the trash header is at the top, or in view at the end of the list")
            // Later changes of the rows (a tick) keep the list where it is.
            const contentY = list.contentY
            page.model.setItemSelected("app", true)
            tryCompare(page.model, "selectedCount", 1, 10000)
            compare(list.contentY, contentY)
        }

        function test_theNavigatorsCategoryRequestIsTakenAndOpensItsCategory() {
            AppNavigator.cleanupFocusCategory = "trash"
            makePage(false)
            compare(AppNavigator.cleanupFocusCategory, undefined)
            verify(!page.model.isExpanded("trash"), "no trash group exists yet")
            scanToPreview()
            verify(page.model.isExpanded("trash"))
            verify(!page.model.isExpanded("userCache"))
        }

        function test_aScanRequestThroughTheNavigatorScansOnlyWithoutAReadyPreview() {
            CleanupFixture.reset(false)
            CleanupFixture.requestScan()
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            verify(page)
            compare(AppNavigator.shouldStartCleanupScan, false, "the page took the request")
            tryVerify(() => page.model.content === "preview" && page.model.hasFreshPreview, 10000)
            compare(CleanupFixture.scanCount(), 1)

            // A preview with groups is ready even when it is old: the page asks for a rescan
            // itself, so a request is dropped, whether the page is shown...
            CleanupFixture.advanceClock(601)
            compare(page.model.content, "rescan")
            CleanupFixture.requestScan()
            compare(AppNavigator.shouldStartCleanupScan, false)
            compare(page.model.content, "rescan")
            // ...or opened later.
            page.destroy()
            page = null
            wait(0) // lets the page go
            CleanupFixture.requestScan()
            compare(AppNavigator.shouldStartCleanupScan, true)
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            compare(AppNavigator.shouldStartCleanupScan, false)
            compare(page.model.content, "rescan")
            compare(CleanupFixture.scanCount(), 1)
        }

        function test_refreshCommandRescansWithoutSelection() {
            makePage(false)
            scanToPreview()
            page.model.setItemSelected("app", true)
            TestEnvironment.post("Corvane.RefreshCurrentRoute")
            tryVerify(() => page.model.content === "preview" && page.model.selectedCount === 0, 10000)
        }
    }
}

pragma ComponentBehavior: Bound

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
        // What the fixture home holds, which keeps its names in either language.
        readonly property var shownNames: ["old notes", "old", "Pair", "Busy"]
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
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 1100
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
            tryVerify(() => page.model.content === CleanupPageModel.Preview && page.model.hasFreshPreview, 10000)
        }

        // Every text shown inside `item`, for the language checks.
        function shownTexts(item, found) {
            if (!item || !item.visible)
                return found
            if (item.text !== undefined && typeof item.text === "string" && item.text !== ""
                    && item.font !== undefined)
                found.push(item.text)
            for (let index = 0; index < item.children.length; ++index)
                shownTexts(item.children[index], found)
            return found
        }

        // Saves the page as cleanup-<name>-<language>-<appearance>-<size>.png, in both languages
        // and appearances, at the smallest window's page size and a large one. Each picture is
        // checked: its texts are in its language (`shownNames` aside), every probe point {x, y, colour} (a
        // function of the page and the appearance) has its colour, and the dark page is not
        // drawn like the light one.
        // `prepare(language)`, when given, runs after each change of language.
        function snapshots(name, probes, prepare) {
            const sizes = [{name: "min", width: 640, height: 500 - 48},
                           {name: "large", width: 1600, height: 1000 - 48}]
            for (const size of sizes) {
                stage.width = size.width
                stage.height = size.height
                for (const language of ["en", "zh-Hans"]) {
                    verify(TestEnvironment.setDefault("app.language", language))
                    if (prepare)
                        prepare(language)
                    const sampled = []
                    for (const appearance of ["light", "dark"]) {
                        verify(TestEnvironment.setDefault("app.appearance", appearance))
                        waitForRendering(stage)
                        const label = [name, language, appearance, size.name].join("-")
                        const image = grabImage(stage)
                        image.save(TestEnvironment.snapshotPath("cleanup-" + label + ".png"))
                        compare(TestEnvironment.languageProblems(stage, language, shownNames), [],
                                label + ": texts not in the interface language")
                        for (const probe of (probes ? probes() : [])) {
                            const colour = image.pixel(Math.round(probe.x), Math.round(probe.y))
                            verify(colourNear(colour, probe.colour),
                                   label + ": " + probe.what + " is " + colour + ", not "
                                   + probe.colour)
                        }
                        sampled.push(String(image.pixel(5, 5)) + String(image.pixel(stage.width - 5,
                                                                                    stage.height - 5)))
                    }
                    verify(sampled[0] !== sampled[1], name + ": the dark page looks like the light one")
                }
            }
            verify(TestEnvironment.setDefault("app.language", "en"))
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 1100
            stage.height = 720
        }

        function colourNear(actual, expected) {
            const tolerance = 3 / 255
            return Math.abs(actual.r - expected.r) <= tolerance
                && Math.abs(actual.g - expected.g) <= tolerance
                && Math.abs(actual.b - expected.b) <= tolerance
        }

        // A point inside `item`, `dx` and `dy` in from its top left corner, in the stage.
        function pointIn(item, dx, dy) {
            return item.mapToItem(stage, dx, dy)
        }

        function test_idle() {
            makePage(false)
            compare(page.content, CleanupPageModel.Idle)
            const card = named("cleanup.scanPrimary")
            compare(card.title, "Start Scan")
            verify(!named("cleanupActionBar").visible)
            snapshots("idle", () => [{what: "the page's corner", x: stage.width - 3, y: stage.height - 3,
                               colour: CVTheme.content}])
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            compare(card.title, "开始扫描")
        }

        function test_scanningShowsWhatWasFoundAndStops() {
            makePage(true)
            page.model.runScan(false)
            tryVerify(() => page.model.content === CleanupPageModel.Scanning && page.model.hasGroups, 10000)
            const card = named("cleanup.stopScan")
            compare(card.title, "App Caches")
            verify(named("previewList").count >= 1)
            snapshots("scanning", () => [{what: "the page's corner", x: stage.width - 3, y: stage.height - 3,
                               colour: CVTheme.content}])
            card.stopRequested()
            tryVerify(() => page.model.content === CleanupPageModel.Stopped, 10000)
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
            // The Trash entry is named by where it came from, not by its name in the Trash.
            compare(shown("cleanup.item.old").title, "old notes")
            compare(findChild(shown("cleanup.item.old"), "itemLocation").text, "~/Documents/old notes")
            // A category with some of its items ticked shows it; a click then ticks them all.
            page.model.setItemSelected("pair", false)
            const group = shown("cleanup.selectGroup.userCache")
            tryVerify(() => group.isPartial && !group.isOn)
            verify(findChild(group, "checkboxPartialMark").visible, "the partial mark is drawn")
            verify(!findChild(shown("cleanup.selectGroup.trash"), "checkboxPartialMark").visible)
            // A size counted only in part says so, and why.
            const pairNote = findChild(shown("cleanup.item.pair"), "itemSizeNote")
            verify(pairNote && pairNote.visible, "the lower bound is explained")
            compare(pairNote.text, L10n.string("cleanup.size_lower_bound"))
            verify(!findChild(shown("cleanup.item.app"), "itemSizeNote").visible)
            snapshots("preview", () => [{what: "the action bar", x: stage.width - 3,
                                          y: stage.height - 3, colour: CVTheme.surface}])
            mouseClick(findChild(group, "checkboxBox"))
            tryVerify(() => group.isOn && !group.isPartial)
            verify(shown("cleanup.item.pair").isOn)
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
            compare(findChild(sheet, "confirmButton").title, "Move to Trash")
            // The sheet ends with its buttons' padding, and its path boxes stay clear of the
            // scroll bar.
            const confirm = findChild(sheet, "confirmButton")
            fuzzyCompare(confirm.mapToItem(sheet, 0, confirm.height).y,
                         sheet.height - CVTheme.paddingControl, 1)
            const bar = findChild(sheet, "sheetScrollBar")
            verify(!bar.visible, "one path fits: the sheet shows no scroll bar")
            // A path row reveals what exists at its path, and copies the path.
            const row = findChild(findChild(sheet, "trashSection"), "pathRow")
            verify(row)
            verify(row.parent.parent.mapToItem(sheet, row.parent.parent.width, 0).x
                   <= bar.mapToItem(sheet, 0, 0).x, "the path box ends before the scroll bar")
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
            snapshots("confirm-trash", () => {
                const corner = pointIn(page.confirmSheetContent, 4, 40)
                return [{what: "the sheet", x: corner.x, y: corner.y, colour: CVTheme.content}]
            })
            sheet.cancelled()
            tryVerify(() => !popup.visible)

            page.model.setItemSelected("old", true)
            page.model.requestConfirmation()
            tryVerify(() => popup.opened)
            verify(findChild(sheet, "permanentSection").visible)
            verify(findChild(findChild(sheet, "permanentSection"), "permanentWarning").visible)
            compare(findChild(sheet, "confirmButton").title, "Clean and Remove")
            snapshots("confirm-mixed", () => {
                const corner = pointIn(page.confirmSheetContent, 4, 40)
                return [{what: "the sheet", x: corner.x, y: corner.y, colour: CVTheme.content}]
            })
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
            tryVerify(() => page.model.content === CleanupPageModel.Done, 20000)
            compare(named("doneTitle").text, "Cleanup Complete")
            // The pair counts with both of its paths.
            compare(named("doneSummaryLine").text, "3 items cleaned · 120.9 MB moved to the Trash")
            snapshots("done", () => [{what: "the page's corner", x: stage.width - 3, y: stage.height - 3,
                               colour: CVTheme.content}])
            named("cleanup.finish").clicked()
            tryVerify(() => page.model.content !== CleanupPageModel.Done)
        }

        // Runs the preview's selection of `ids` to the done summary; `beforeRun` acts between the
        // confirmation and the run.
        function runToDone(ids, beforeRun) {
            makePage(false)
            scanToPreview()
            for (const id of ids)
                page.model.setItemSelected(id, true)
            page.model.requestConfirmation()
            tryVerify(() => page.confirmSheet.opened)
            if (beforeRun)
                beforeRun()
            page.confirmSheetContent.confirmed()
            tryVerify(() => page.model.content === CleanupPageModel.Done, 20000)
        }

        function test_aRunOfOneItemSaysSoInTheSingular() {
            runToDone(["app"])
            compare(named("doneSummaryLine").text, "1 item cleaned · 120 MB moved to the Trash")
            snapshots("done-one", () => [{what: "the page's corner", x: stage.width - 3,
                                          y: stage.height - 3, colour: CVTheme.content}])
        }

        // An item refused because the Trash turned unsafe before the run: the count in the
        // singular, and the technical details in the interface language.
        function test_theTechnicalDetailsAreSaidInTheInterfaceLanguage() {
            runToDone(["old"], () => verify(CleanupFixture.openToEveryone(".local/share/Trash/files")))
            compare(named("unprocessed").text, "1 item was not cleaned")
            const details = named("technicalDetails")
            details.open = true
            const detailTexts = () => shownTexts(details, []).filter(text => text.includes("old"))
                                                             .join("\n")
            tryVerify(() => detailTexts().includes("links or open to other users"), 5000,
                      detailTexts())
            verify(!/[\u3400-\u9fff]/.test(detailTexts()), detailTexts())
            // The long path wraps inside the summary instead of running out of it.
            const detailBox = named("technicalDetailsText")
            const box = detailBox.mapToItem(page, 0, 0)
            verify(box.x + detailBox.width <= page.width, "the details end inside the page")
            verify(detailBox.contentItem.childrenRect.width <= detailBox.width + 1,
                   "the details' text wraps at the box")
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            tryVerify(() => detailTexts().includes("对其他用户开放"), 5000, detailTexts())
            verify(TestEnvironment.setDefault("app.language", "en"))
            snapshots("done-failed", () => [{what: "the page's corner", x: stage.width - 3,
                                             y: stage.height - 3, colour: CVTheme.content}])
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
            tryVerify(() => page.model.content === CleanupPageModel.Preview && page.model.hasFreshPreview, 10000)
            compare(CleanupFixture.scanCount(), 1)

            // A preview with groups is ready even when it is old: the page asks for a rescan
            // itself, so a request is dropped, whether the page is shown...
            CleanupFixture.advanceClock(601)
            compare(page.model.content, CleanupPageModel.Rescan)
            CleanupFixture.requestScan()
            compare(AppNavigator.shouldStartCleanupScan, false)
            compare(page.model.content, CleanupPageModel.Rescan)
            // ...or opened later.
            page.destroy()
            page = null
            wait(0) // lets the page go
            CleanupFixture.requestScan()
            compare(AppNavigator.shouldStartCleanupScan, true)
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            compare(AppNavigator.shouldStartCleanupScan, false)
            compare(page.model.content, CleanupPageModel.Rescan)
            compare(CleanupFixture.scanCount(), 1)
        }

        // The assistant's review: hidden without a narrative, closed at first, and kept open by
        // the page across a rescan, whose scanning state builds other preview areas.
        function test_theOpenReviewStaysOpenAcrossARescan() {
            makePage(true)
            page.model.runScan(false)
            tryVerify(() => page.model.content === CleanupPageModel.Scanning && page.model.hasGroups, 10000)
            CleanupFixture.release()
            tryVerify(() => page.model.content === CleanupPageModel.Preview && page.model.hasFreshPreview, 10000)
            verify(!shown("aiReview").visible, "no narrative, no review")
            CleanupFixture.setNarrative(CleanupFixture.ruleNarrative())
            const review = shown("aiReview")
            tryVerify(() => review.visible)
            verify(!review.open, "the review starts closed")
            mouseClick(findChild(review, "disclosureTitle"))
            tryVerify(() => review.open && page.showAIReview)

            // A rescan that holds after its first category: the scanning state's own preview
            // area shows the review open too, and so does the new preview's.
            const first = review
            CleanupFixture.holdNextScan()
            page.model.runScan(false)
            tryVerify(() => page.model.content === CleanupPageModel.Scanning && page.model.hasGroups, 10000)
            CleanupFixture.setNarrative("Caches look safe to tick first.")
            tryVerify(() => findChild(page, "aiReview") !== null && findChild(page, "aiReview").visible, 10000)
            verify(findChild(page, "aiReview") !== first, "the scanning state has its own area")
            verify(findChild(page, "aiReview").open, "open while scanning")
            CleanupFixture.release()
            tryVerify(() => page.model.content === CleanupPageModel.Preview && page.model.hasFreshPreview, 10000)
            CleanupFixture.setNarrative(CleanupFixture.ruleNarrative())
            tryVerify(() => shown("aiReview").visible && shown("aiReview").open, 10000,
                      "open again in the new preview")
            verify(page.showAIReview)
            snapshots("review-open", () => [{what: "the page's corner", x: stage.width - 3,
                                             y: stage.height - 3, colour: CVTheme.content}],
                      () => CleanupFixture.setNarrative(CleanupFixture.ruleNarrative()))
        }

        // While the assistant writes its review the summary bar shows the endpoint it asks.
        function test_theBusyRowNamesTheEndpointWhileTheReviewIsWritten() {
            makePage(false)
            scanToPreview()
            const hint = () => L10n.string("chat.local") + " · qwen3:8b"
            CleanupFixture.beginReview(hint())
            tryCompare(page.model, "aiBusyText", "Local · qwen3:8b")
            verify(!named("cleanup.rescan").enabled, "no rescan while the review is written")
            snapshots("review-busy", () => [{what: "the page's corner", x: stage.width - 3,
                                             y: stage.height - 3, colour: CVTheme.content}],
                      () => CleanupFixture.beginReview(hint()))
            CleanupFixture.endReview("Caches look safe to tick first.")
            tryCompare(page.model, "isAIEnriching", false)
            tryCompare(page.model, "aiNarrative", "Caches look safe to tick first.")
        }

        function test_refreshCommandRescansWithoutSelection() {
            makePage(false)
            scanToPreview()
            page.model.setItemSelected("app", true)
            TestEnvironment.post("Corvane.RefreshCurrentRoute")
            tryVerify(() => page.model.content === CleanupPageModel.Preview && page.model.selectedCount === 0, 10000)
        }
    }
}

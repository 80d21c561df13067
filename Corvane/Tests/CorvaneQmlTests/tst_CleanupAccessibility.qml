pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// What a screen reader is told on the cleanup page, over the fixture's real cleanup service: in
// each state (idle, preview with its categories and an item's paths open, the confirmation sheet,
// the done summary) every item that takes focus or clicks is in the accessible tree with a role
// and a name, and checkboxes, disclosures and progress expose their state.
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
        name: "CleanupAccessibility"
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

        function shown(name) {
            tryVerify(() => findChild(page, name) !== null, 10000, name)
            return findChild(page, name)
        }

        function audit(state) {
            waitForRendering(stage)
            compare(AccessibilityAudit.problems(stage), [], state)
        }

        function test_everyStateOfThePageIsNamed() {
            CleanupFixture.reset(false)
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            verify(AccessibilityAudit.treeSize(stage) > 3, "the window has an accessible tree")
            audit("idle")
            const scan = AccessibilityAudit.describe(shown("cleanup.scanPrimary"))
            // qmllint disable type
            compare(scan.role, Accessible.Button)
            // qmllint enable type
            compare(scan.name, "Start Scan")

            page.model.runScan(false)
            tryVerify(() => page.model.content === CleanupPageModel.Preview
                      && page.model.hasFreshPreview, 10000)
            page.model.toggleCategory("userCache")
            page.model.toggleCategory("trash")
            page.model.setItemSelected("app", true)
            page.model.toggleItemPaths("pair")
            audit("preview")

            // Checked and expanded states.
            const item = AccessibilityAudit.describe(shown("cleanup.item.app"))
            compare(item.role, Accessible.CheckBox)
            verify(item.checkable && item.checked, "a ticked item reads as checked")
            compare(item.name, shown("cleanup.item.app").title)
            // Where it is, its size and its risk, as the row shows them.
            compare(item.description, "~/Library/Caches/App, 120 MB, Rebuilds")
            const partly = AccessibilityAudit.describe(shown("cleanup.selectGroup.userCache"))
            verify(partly.checkable && !partly.checked && partly.mixed,
                   "a category with some items ticked reads as partly checked")
            const none = AccessibilityAudit.describe(shown("cleanup.selectGroup.trash"))
            verify(!none.checked && !none.mixed)
            const open = AccessibilityAudit.describe(shown("cleanup.toggleGroup.userCache"))
            verify(open.name.startsWith("App Caches"), open.name)
            verify(open.checkable && open.checked, "an open category reads as pressed")
            compare(open.description, "Expanded")
            const closed = AccessibilityAudit.describe(shown("cleanup.toggleGroup.installerPackages"))
            verify(!closed.checked)
            compare(closed.description, "Collapsed")
            compare(AccessibilityAudit.describe(shown("cleanup.revealInFinder")).name,
                    "Show " + shown("cleanup.item.app").title + " in Files")

            // The item's risk badge and size are read as text too, the badge with its tip.
            const tag = AccessibilityAudit.describe(findChild(shown("cleanup.item.app").parent.parent,
                                                              "statusTag"))
            compare(tag.role, Accessible.StaticText)
            compare(tag.name, "Rebuilds")
            verify(tag.description !== "" && tag.inTree, tag.description)
            // The selection total, and with the clean button what it acts on.
            const total = AccessibilityAudit.describe(shown("selectionSummary"))
            verify(total.inTree && total.name === shown("selectionSummary").text, total.name)
            verify(total.name.startsWith("1 "), total.name)
            verify(AccessibilityAudit.describe(shown("cleanup.cleanSelected")).description
                   .startsWith(total.name + ". "))

            page.model.requestConfirmation()
            tryVerify(() => page.confirmSheet.opened)
            audit("confirmation")
            // The sheet and its button tell how much goes where.
            const sheet = AccessibilityAudit.describe(page.confirmSheetContent)
            compare(sheet.description, "Will be moved to the Trash: "
                    + page.model.confirmation.revocableSubtitle)
            verify(page.model.confirmation.revocableSubtitle.includes("MB"),
                   page.model.confirmation.revocableSubtitle)
            compare(AccessibilityAudit.describe(findChild(page.confirmSheetContent, "confirmButton"))
                    .description, sheet.description)
            const subtitle = AccessibilityAudit.describe(findChild(page.confirmSheetContent, "sectionSubtitle"))
            verify(subtitle.inTree && subtitle.name === page.model.confirmation.revocableSubtitle, subtitle.name)

            page.confirmSheetContent.confirmed()
            tryVerify(() => page.model.content === CleanupPageModel.Done, 20000)
            audit("done")
            compare(AccessibilityAudit.describe(shown("cleanup.finish")).name, "Done")
            // The summary is in the tree: its title as a heading, its line as text.
            const title = AccessibilityAudit.describe(shown("doneTitle"))
            compare(title.role, Accessible.Heading)
            compare(title.name, page.model.doneSummary.title)
            const line = AccessibilityAudit.describe(shown("doneSummaryLine"))
            verify(line.inTree && line.name.endsWith("moved to the Trash"), line.name)
            compare(line.name, page.model.doneSummary.summaryLine)
        }

        // The scan's step list on the left is one list of named entries.
        function test_theStepListIsAList() {
            CleanupFixture.reset(false)
            page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
            waitForRendering(stage)
            const list = AccessibilityAudit.describe(shown("stepList"))
            // qmllint disable type
            compare(list.role, Accessible.List)
            // qmllint enable type
            compare(list.name, "Scan steps")
            const entries = AccessibilityAudit.tree(shown("stepList"))
                .filter(entry => entry.role === Accessible.ListItem)
            compare(entries.length, page.model.stageIDs.length)
            compare(entries[0].name, "App Caches, Waiting")
        }

        // The tree read in each state and both languages: names are words of the language, never
        // ids (the fixture's own names aside), and states match the roles.
        function test_everyStateReadsInTheInterfaceLanguage() {
            const shownNames = ["old notes", "old", "Pair", "Busy"]
            for (const language of ["en", "zh-Hans"]) {
                verify(TestEnvironment.setDefault("app.language", language))
                CleanupFixture.reset(false)
                page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
                const read = state => {
                    waitForRendering(stage)
                    compare(AccessibilityAudit.problems(stage), [], language + " " + state)
                    compare(AccessibilityAudit.treeProblems(stage.Window.contentItem, language,
                                                            shownNames), [], language + " " + state)
                    compare(AccessibilityAudit.unreadTexts(stage.Window.contentItem), [],
                            language + " " + state + ": texts no screen reader reads")
                }
                read("idle")
                page.model.runScan(false)
                tryVerify(() => page.model.content === CleanupPageModel.Preview
                          && page.model.hasFreshPreview, 10000)
                page.model.toggleCategory("userCache")
                page.model.setItemSelected("app", true)
                page.model.toggleItemPaths("pair")
                read("preview")
                page.model.requestConfirmation()
                tryVerify(() => page.confirmSheet.opened)
                read("confirmation")
                page.confirmSheetContent.confirmed()
                tryVerify(() => page.model.content === CleanupPageModel.Done, 20000)
                read("done")
                page.destroy()
                page = null
                CleanupFixture.release()
            }
        }

        function test_progressTellsHowFarItIs() {
            const progress = createTemporaryObject(progressComponent, stage)
            verify(progress)
            const facts = AccessibilityAudit.describe(progress)
            // qmllint disable type
            compare(facts.role, Accessible.ProgressBar)
            // qmllint enable type
            compare(facts.name, "Moving")
            compare(facts.description, "40%")
            compare(AccessibilityAudit.progressProblems(progress, 0.4, 0, 1), [])
            progress.value = 7
            compare(AccessibilityAudit.progressProblems(progress, 1, 0, 1), [],
                    "the value is the fraction shown, clamped")
        }

        Component {
            id: progressComponent
            CVWorkProgressView {
                width: 200
                title: "Moving"
                value: 0.4
            }
        }
    }
}

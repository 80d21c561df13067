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
            compare(scan.role, Accessible.Button)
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
            compare(item.description, "~/Library/Caches/App")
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

            page.model.requestConfirmation()
            tryVerify(() => page.confirmSheet.opened)
            audit("confirmation")
            page.confirmSheetContent.confirmed()
            tryVerify(() => page.model.content === CleanupPageModel.Done, 20000)
            audit("done")
            compare(AccessibilityAudit.describe(shown("cleanup.finish")).name, "Done")
        }

        // The tree read in each state and both languages: names are words of the language, never
        // ids (the fixture's own names aside).
        function test_everyStateReadsInTheInterfaceLanguage() {
            const shownNames = ["old notes", "old", "Pair", "Busy"]
            for (const language of ["en", "zh-Hans"]) {
                verify(TestEnvironment.setDefault("app.language", language))
                CleanupFixture.reset(false)
                page = createTemporaryObject(pageComponent, stage, {model: CleanupFixture.model})
                const read = state => {
                    waitForRendering(stage)
                    compare(AccessibilityAudit.problems(stage), [], language + " " + state)
                    compare(AccessibilityAudit.nameProblems(stage.Window.contentItem, language,
                                                            shownNames), [], language + " " + state)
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
            compare(facts.role, Accessible.ProgressBar)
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

pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// What a screen reader hears of long work, beside a running accessibility bus: the cleanup and
// AI tool pages' scans starting, moving on and finishing with their totals, the cleanup's done
// summary, the shared announcer's throttled progress, and a progress view's value changes.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: cleanupPage
        CleanupView {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: aiToolsPage
        AIToolCleanupView {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: announcerComponent
        CVAnnouncer {
            progressInterval: 300
        }
    }

    Component {
        id: progressComponent
        CVWorkProgressView {
            objectName: "movingProgress"
            width: 200
            title: "Moving"
        }
    }

    TestCase {
        name: "ScanAnnouncements"
        when: windowShown

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function cleanup() {
            AccessibilityAudit.stopEvents()
            CleanupFixture.release()
            AIToolsFixture.release()
            TestEnvironment.removeDefault("app.language")
        }

        function focused() {
            return stage.Window.activeFocusItem
        }

        function test_aCleanupIsHeardFromScanToDone() {
            // The scan holds after its first category, so it is heard moving on.
            CleanupFixture.reset(true)
            const page = createTemporaryObject(cleanupPage, stage, {model: CleanupFixture.model})
            tryVerify(() => focused() && focused().objectName === "cleanup.scanPrimary")
            verify(AccessibilityAudit.startEvents(), "assistive technology is on")
            keyClick(Qt.Key_Space)
            tryVerify(() => AccessibilityAudit.announcements().some(text => text.startsWith("Scanning ")),
                      5000, AccessibilityAudit.announcements().join(" | "))
            CleanupFixture.release()
            tryVerify(() => page.model.content === CleanupPageModel.Preview
                      && page.model.hasFreshPreview, 10000)
            const finished = "Scan finished · " + page.model.foundCount + " found · "
                + page.model.totalBytesText + " reclaimable"
            tryVerify(() => AccessibilityAudit.announcements().includes(finished), 3000,
                      AccessibilityAudit.announcements().join(" | "))
            const heard = AccessibilityAudit.announcements()
            compare(heard[0], "Scan started")
            verify(heard.some(text => text.startsWith("Scanning ")), heard.join(" | "))
            verify(heard.indexOf(finished) > heard.indexOf("Scan started"))

            page.model.setItemSelected("app", true)
            page.model.requestConfirmation()
            tryVerify(() => page.confirmSheet.opened)
            page.confirmSheetContent.confirmed()
            tryVerify(() => page.model.content === CleanupPageModel.Done, 20000)
            const done = page.model.doneSummary
            verify(done.summaryLine.endsWith("moved to the Trash"), done.summaryLine)
            tryVerify(() => AccessibilityAudit.announcements().includes(
                          done.title + ". " + done.summaryLine), 3000,
                      AccessibilityAudit.announcements().join(" | "))
        }

        function test_anAIToolScanIsHeard() {
            AIToolsFixture.reset(3, 0)
            const page = createTemporaryObject(aiToolsPage, stage, {model: AIToolsFixture.model})
            waitForRendering(stage)
            verify(AccessibilityAudit.startEvents())
            page.model.startNewScan()
            tryVerify(() => AIToolsFixture.phase() === "preview", 10000)
            const finished = "Scan finished · " + page.model.summaryTitle
            tryVerify(() => AccessibilityAudit.announcements().includes(finished), 3000,
                      AccessibilityAudit.announcements().join(" | "))
            compare(AccessibilityAudit.announcements()[0], "Scan started")
        }

        function test_progressIsThrottledAndNewsDropsIt() {
            const announcer = createTemporaryObject(announcerComponent, stage)
            verify(AccessibilityAudit.startEvents())
            announcer.announceProgress("Scanning A")
            announcer.announceProgress("Scanning B")
            announcer.announceProgress("Scanning C")
            compare(AccessibilityAudit.announcements(), ["Scanning A"], "one at once")
            tryVerify(() => AccessibilityAudit.announcements().length === 2, 2000)
            compare(AccessibilityAudit.announcements()[1], "Scanning C", "the latest wins")

            announcer.announceProgress("Scanning D")
            announcer.announceProgress("Scanning E")
            announcer.announce("Scan finished")
            announcer.announce("Scan finished")
            wait(600)
            compare(AccessibilityAudit.announcements(),
                    ["Scanning A", "Scanning C", "Scan finished", "Scan finished"],
                    "news drops waiting progress and is heard again when it repeats")
            // qmllint disable type
            const kinds = AccessibilityAudit.events("NameChanged").filter(event => event.name !== "")
                .map(event => event.roleName)
            // qmllint enable type
            compare(kinds, ["StatusBar", "StatusBar", "AlertMessage", "AlertMessage"])
            compare(AccessibilityAudit.describe(findChild(announcer, "announcerProgress")).name, "",
                    "the status bar read after the news no longer tells the old progress")
            compare(AccessibilityAudit.describe(findChild(announcer, "announcerNews")).name,
                    "Scan finished")
        }

        function test_progressValueChangesAreEvents() {
            const progress = createTemporaryObject(progressComponent, stage)
            verify(AccessibilityAudit.startEvents())
            progress.value = 0.25
            progress.value = 0.5
            // qmllint disable type
            const values = AccessibilityAudit.events("ValueChanged")
                .filter(event => event.objectName === "movingProgress").map(event => event.value)
            // qmllint enable type
            compare(values, [0.25, 0.5])
            compare(AccessibilityAudit.progressProblems(progress, 0.5, 0, 1), [])
        }
    }
}

pragma ComponentBehavior: Bound

import QtQuick
import Corvane
import CorvaneTest

// The health page over a health scan service with fixture evidence: the first scan running, a
// report in three cards with the assistant's tag, the card before any scan, the assistant's error
// line and the quit alert; what the buttons lead to; snapshots of each in both languages and
// appearances at the smallest window's page size and a large one.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: pageComponent
        DiagnosticView {
            width: stage.width
            height: stage.height
        }
    }

    ComponentTestCase {
        name: "DiagnosticView"
        // The fixture's account and volume, and an HTTP error text, which keeps its colon in every
        // language.
        shownNames: ["ada", "Root", "HTTP 500：server trouble"]

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            LiveReadingsFixture.reset(1000)
            LiveReadingsFixture.publishSample()
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            DiagnosticFixture.release()
            tryVerify(() => !DiagnosticFixture.isScanning(), 10000)
            TestEnvironment.removeDefault("app.language")
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 1100
            stage.height = 720
        }

        function makePage() {
            page = createTemporaryObject(pageComponent, stage, {model: DiagnosticFixture.model,
                                                                liveReadings: LiveReadingsFixture.model})
            verify(page)
            return page
        }

        function named(name, within) {
            const found = findChild(within || page, name)
            verify(found, name)
            return found
        }

        function scanned() {
            tryVerify(() => !page.model.isScanning, 10000)
        }

        // Saves the page as diagnostic-<name>-<language>-<appearance>-<size>.png in both
        // languages and appearances, at the smallest window's page size and a large one. Its
        // texts are in its language, the dark page differs from the light one, and
        // nothing the page lays out runs past its right edge.
        function snapshots(name, extra, prepare) {
            const sizes = [{name: "min", width: 640, height: 500 - 48},
                           {name: "large", width: 1600, height: 1000 - 48}]
            inEachLook({name: name, sizes: sizes, stage: stage, item: stage, prepare: prepare}, look => {
                const label = name + "-" + look.label
                const image = grabImage(stage)
                image.save(TestEnvironment.snapshotPath("diagnostic-" + label + ".png"))
                compare(TestEnvironment.languageProblems(stage, look.language, shownNames), [],
                        label + ": texts not in the interface language")
                const scroll = named("diagnosticScroll")
                verify(named("findingsSection").width <= scroll.width - 48 + 0.5, label)
                return String(image.pixel(5, 5))
                    + String(image.pixel(stage.width - 5, stage.height - 5))
            })
            stage.width = 1100
            stage.height = 720
        }

        function test_theFirstScanRuns() {
            DiagnosticFixture.reset(true, "none")
            makePage()
            verify(page.model.shown)
            tryVerify(() => DiagnosticFixture.isScanning())
            compare(named("diagnostic.summary").text, "Scanning…")
            verify(named("scanProgress").visible)
            verify(named("phaseHint").visible)
            verify(!named("lastScanTime").visible)
            verify(!named("diagnostic.options").enabled)
            verify(!named("emptyCard").visible)
            compare(named("diagnostic.liveDetails").text, "Live Details")
            snapshots("scanning")
            DiagnosticFixture.release()
            scanned()
            verify(named("lastScanTime").visible)
            verify(named("lastScanTime").text.match(/\d:\d\d/))
        }

        function test_aReportInThreeCards() {
            DiagnosticFixture.reset(false, "software")
            makePage()
            scanned()
            verify(page.model.aiConfigured)
            page.model.aiReview()
            tryVerify(() => DiagnosticFixture.findingIDs().indexOf("ai-open-foo") >= 0, 10000)
            scanned()
            const cards = named("findingCards")
            tryVerify(() => findChild(cards, "findingCard.software") !== null)
            verify(findChild(cards, "findingCard.monitor"))
            verify(findChild(cards, "findingCard.cleanup"))
            const aiRow = named("finding.ai-open-foo")
            verify(named("aiTag", aiRow).visible)
            verify(!named("aiTag", named("finding.cpu-high")).visible)
            compare(named("diagnostic.summary").text.indexOf("issues found") > 0, true)
            compare(named("liveHints").children.length > 1, true)
            snapshots("report")
            // The primary buttons lead to their pages.
            verify(TestEnvironment.setDefault("app.language", "en"))
            named("findingAction", named("finding.cpu-high")).clicked()
            compare(DiagnosticFixture.opened, ["monitor:cpu-high"])
        }

        function test_theCardBeforeAnyScan() {
            DiagnosticFixture.reset(true, "none")
            DiagnosticFixture.startStoppableScan()
            makePage()
            DiagnosticFixture.stopHeldScan()
            scanned()
            compare(DiagnosticFixture.findingIDs(), [])
            verify(named("emptyCard").visible)
            compare(named("emptyText").text, "No health check has run yet.")
            compare(named("diagnostic.summary").text, page.model.statusTitle)
            snapshots("empty")
        }

        function test_theAssistantsErrorLine() {
            DiagnosticFixture.reset(false, "fail")
            makePage()
            scanned()
            page.model.aiReview()
            tryVerify(() => page.model.lastError !== "", 10000)
            scanned()
            verify(named("scanError").visible)
            snapshots("error")
        }

        function test_theQuitAlert() {
            DiagnosticFixture.reset(false, "none")
            makePage()
            scanned()
            // qmllint disable type
            verify(DiagnosticFixture.findingIDs().indexOf("cpu-high") >= 0, DiagnosticFixture.findingIDs().join())
            // qmllint enable type
            page.model.perform("cpu-high", "quitProcess")
            compare(page.model.quitMessage, "This finding does not name a process.")
            const alert = page.quitAlert
            tryVerify(() => alert.opened)
            compare(named("quitAlertMessage", alert.contentItem).text,
                    "This finding does not name a process.")
            snapshots("quit", alert.contentItem, () => {
                page.model.dismissQuitMessage()
                page.model.perform("cpu-high", "quitProcess")
                tryVerify(() => alert.opened)
            })
            mouseClick(named("quitAlertOK", alert.contentItem))
            tryVerify(() => !alert.visible)
            compare(page.model.quitMessage, "")
        }
    }
}

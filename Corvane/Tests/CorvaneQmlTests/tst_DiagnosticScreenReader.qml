import QtQuick
import QtTest
import Corvane
import CorvaneTest

// What a screen reader reads on the health page, with the toolkit's bridge on a private
// accessibility bus as beside a running one, in both languages: while scanning, with a report and
// with the quit alert, every element is named in words of the language, never ids, with states
// that match their roles; the score and its three parts read with their values out of 100 (or
// that there is no reading yet); a finding reads as its severity and title with its detail and
// value; a card of findings as its kind and count; the quit alert is a dialog named by its title.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: pageComponent
        DiagnosticView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "DiagnosticScreenReader"
        when: windowShown

        // The toolkit's bridge to the accessibility bus is on, as beside a running screen reader.
        function initTestCase() {
            verify(AccessibilityAudit.startEvents(), "assistive technology is on")
            AccessibilityAudit.stopEvents()
        }

        // The fixture's account and volume, what its assistant answers (in its own words), and an
        // HTTP error text, which keeps its colon in every language.
        readonly property var shownNames: ["ada", "Root", "Foo takes 40 GB",
            "Foo and its data are the largest on this disk.",
            "The processor and memory are busy; Foo is the largest app.", "HTTP 500：server trouble"]

        property var page: null

        function init() {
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
        }

        function makePage(holds, assistant) {
            DiagnosticFixture.reset(holds, assistant)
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

        function audit(language, state) {
            waitForRendering(stage)
            compare(AccessibilityAudit.problems(stage), [], language + " " + state)
            compare(AccessibilityAudit.treeProblems(stage.Window.contentItem, language, shownNames),
                    [], language + " " + state)
        }

        function test_everyStateReadsInTheInterfaceLanguage_data() {
            return [{tag: "en", language: "en"}, {tag: "zh-Hans", language: "zh-Hans"}]
        }

        function test_everyStateReadsInTheInterfaceLanguage(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            makePage(true, "software")
            tryVerify(() => DiagnosticFixture.isScanning())
            audit(data.language, "scanning")
            DiagnosticFixture.release()
            tryVerify(() => !page.model.isScanning, 10000)
            page.model.aiReview()
            tryVerify(() => DiagnosticFixture.findingIDs().indexOf("ai-open-foo") >= 0, 10000)
            tryVerify(() => !page.model.isScanning, 10000)
            audit(data.language, "report")
            page.model.perform("cpu-high", "quitProcess")
            tryVerify(() => page.quitAlert.opened)
            audit(data.language, "quit alert")
            const dialog = AccessibilityAudit.describe(page.quitAlert.contentItem)
            compare(dialog.roleName, "Dialog")
            compare(dialog.name, L10n.string("diag.quit_process"))
            compare(dialog.description, page.model.quitMessage)
        }

        function test_theScoreAndItsPartsAreRead() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            makePage(false, "none")
            tryVerify(() => !page.model.isScanning, 10000)
            waitForRendering(stage)
            const score = AccessibilityAudit.describe(named("scoreGauge"))
            // qmllint disable type
            verify(score.inTree)
            // qmllint enable type
            compare(score.roleName, "StaticText")
            compare(score.name, "Health Score: " + page.model.total + " out of 100")
            verify(score.description.startsWith(page.model.statusTitle + ", "), score.description)
            verify(score.description.endsWith(page.model.scoreMeta), score.description)
            const parts = [["scoreLoad", "Load", page.model.loadScore],
                           ["scoreSpace", "Space", page.model.spaceScore],
                           ["scoreMemory", "Memory", page.model.memoryScore]]
            for (const [name, title, value] of parts) {
                const facts = AccessibilityAudit.describe(named(name))
                verify(facts.inTree, name)
                compare(facts.name, value === null || value === undefined
                                    ? title + ": no reading yet"
                                    : title + ": " + value + " out of 100")
            }
            // The ring's own figures are not read a second time.
            verify(!AccessibilityAudit.describe(named("ringCenter")).inTree)
        }

        function test_findingsAreReadAsListItems() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            makePage(false, "software")
            tryVerify(() => !page.model.isScanning, 10000)
            page.model.aiReview()
            tryVerify(() => DiagnosticFixture.findingIDs().indexOf("ai-open-foo") >= 0, 10000)
            tryVerify(() => !page.model.isScanning, 10000)
            waitForRendering(stage)
            const row = named("finding.cpu-high")
            const facts = AccessibilityAudit.describe(row)
            compare(facts.roleName, "ListItem")
            verify(facts.focusable)
            compare(facts.name, "Urgent: High processor load")
            compare(facts.description, findChild(row, "findingDetail").text + ", "
                                       + findChild(row, "findingMetric").text)
            const ai = AccessibilityAudit.describe(named("finding.ai-open-foo"))
            verify(ai.name.endsWith(", suggested by the assistant"), ai.name)
            const card = AccessibilityAudit.describe(named("findingCard.monitor"))
            compare(card.roleName, "List")
            verify(card.name.startsWith(L10n.string("finding.kind.monitor") + ", "), card.name)
        }
    }
}

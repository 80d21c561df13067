import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The health page with the keyboard alone, over a health scan service with fixture evidence: Tab
// and Shift+Tab reach the options, every finding and its buttons and the live block, each with
// its ring and scrolled into sight, at the smallest window's page size and a large one; a
// finding's Menu key opens its menu and Escape brings the focus back; the focus stays on a
// finding while the report is redrawn; the quit alert takes the focus, keeps Tab inside, closes
// on Escape and gives the focus back to the button that led to it; snapshots of the ring.
Item {
    id: stage
    width: 640
    height: 500 - 48

    Component {
        id: pageComponent
        DiagnosticView {
            anchors.fill: parent
        }
    }

    FocusSnapshotCase {
        id: testCase
        name: "DiagnosticKeyboard"
        // The fixture's account and volume and what its assistant answers, in its own words.
        shownNames: ["ada", "Root", "Foo takes 40 GB", "Foo and its data are the largest on this disk.",
            "The processor and memory are busy; Foo is the largest app."]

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
            stage.width = 640
            stage.height = 500 - 48
        }

        function makePage() {
            DiagnosticFixture.reset(false, "software")
            page = createTemporaryObject(pageComponent, stage, {model: DiagnosticFixture.model,
                                                                liveReadings: LiveReadingsFixture.model})
            verify(page)
            tryVerify(() => !page.model.isScanning, 10000)
            waitForRendering(stage)
            return page
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        function named(name, within) {
            const found = findChild(within || page, name)
            verify(found, name)
            return found
        }

        function test_tabReachesEveryFindingAndControl_data() {
            return [{tag: "smallest", width: 640, height: 500 - 48},
                    {tag: "large", width: 1600, height: 1000 - 48}]
        }

        function test_tabReachesEveryFindingAndControl(data) {
            stage.width = data.width
            stage.height = data.height
            makePage()
            compare(AccessibilityAudit.focusProblems(stage), [], "forwards")
            compare(AccessibilityAudit.focusProblems(stage, [], true), [], "backwards")
            const reached = AccessibilityAudit.tabChain(stage).map(stop => stop.item.objectName)
            verify(reached.indexOf("diagnostic.options") >= 0)
            for (const id of DiagnosticFixture.findingIDs()) {
                const row = reached.indexOf("finding." + id)
                verify(row >= 0, id + " is a Tab stop")
                if (named("finding." + id).hasAction)
                    compare(reached[row + 1], "findingAction", id + ": its button comes next")
            }
        }

        function test_aFindingsMenuOpensFromTheKeyboard() {
            makePage()
            const row = named("finding.cpu-high")
            row.forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(row, "focusRing").visible)
            const menu = named("findingContextMenu", row)
            keyClick(Qt.Key_F10, Qt.ShiftModifier)
            tryVerify(() => menu.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            compare(focused(), row, "Escape gives the focus back to the finding")
        }

        function test_aRedrawnReportKeepsTheFocus() {
            makePage()
            const row = named("finding.cpu-high")
            row.forceActiveFocus(Qt.TabFocusReason)
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            tryVerify(() => AccessibilityAudit.describe(row).name.startsWith("紧急"), 5000,
                      AccessibilityAudit.describe(row).name)
            compare(focused(), row)
        }

        // Saves diagnostic-focus-finding-<language>-<appearance>-<size>.png: a finding with its
        // ring, scrolled into sight.
        function test_focusRingSnapshots() {
            makePage()
            saveFocusSnapshots(stage, "diagnostic-focus-finding", () => named("finding.disk-warn-/"))
        }

        function test_theQuitAlertHoldsAndReturnsTheFocus() {
            makePage()
            const button = named("findingAction", named("finding.cpu-high"))
            button.forceActiveFocus(Qt.TabFocusReason)
            page.model.perform("cpu-high", "quitProcess")
            const alert = page.quitAlert
            tryVerify(() => alert.opened)
            compare(focused(), named("quitAlertOK", alert.contentItem))
            const chain = AccessibilityAudit.tabChain(alert.contentItem)
            verify(chain.length >= 1)
            for (const stop of chain)
                verify(stop.inRoot && stop.focusRing && stop.onScreen, stop.label)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !alert.visible)
            compare(page.model.quitMessage, "")
            compare(focused(), button, "the focus is back where it was")
        }
    }
}

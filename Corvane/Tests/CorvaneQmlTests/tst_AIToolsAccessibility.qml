pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The AI tool cleanup page with the keyboard and a screen reader, over the real service with
// scripted inventories: the focus on the card at start and in the page after a scan, Tab reaching
// every control with its ring, the confirmation taking the focus and giving it back, and the tree
// read in both languages with every label shown also read.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: pageComponent
        AIToolCleanupView {
            width: stage.width
            height: stage.height
        }
    }

    TestCase {
        name: "AIToolsAccessibility"
        when: windowShown
        // A conversation the fixture names.
        readonly property var shownNames: ["Refactor the billing page"]

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            AIToolsFixture.reset(3, 0)
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(0)
            AIToolsFixture.release()
            TestEnvironment.removeDefault("app.language")
        }

        function focused() {
            return stage.Window.activeFocusItem
        }

        function scanned() {
            page.model.startNewScan()
            tryVerify(() => AIToolsFixture.phase() === "preview", 10000)
            for (const group of ["appData:cache", "conversations:conversation:claude"])
                page.model.toggleExpanded(group)
            waitForRendering(stage)
        }

        function test_theKeyboardReachesEveryControl() {
            page = createTemporaryObject(pageComponent, stage, {model: AIToolsFixture.model})
            tryVerify(() => focused() && focused().objectName === "aitools.card", 2000,
                      "the focus at start")
            compare(AccessibilityAudit.focusProblems(stage), [], "idle")
            keyClick(Qt.Key_Space)
            tryVerify(() => AIToolsFixture.phase() === "preview", 10000)
            tryVerify(() => CVFocus.holdsFocus(page) && !CVFocus.isLost(page), 2000,
                      "the focus after the scan: " + (focused() ? focused().objectName : "nothing"))
            for (const group of ["appData:cache", "conversations:conversation:claude"])
                page.model.toggleExpanded(group)
            waitForRendering(stage)
            compare(AccessibilityAudit.focusProblems(stage), [], "preview")
            const stops = AccessibilityAudit.tabChain(stage).map(stop => stop.item.objectName)
            for (const name of ["stepList", "aitools.scan", "aitools.selectGroup.appData:cache",
                                "aitools.toggle.cache1000", "aitools.agePicker"])
                verify(stops.some(stop => stop === name || stop.startsWith("scan.step.")) , name)
            verify(stops.includes("aitools.toggle.cache1000"), stops.join())

            // The confirmation takes the focus and gives it back to the button that opened it.
            page.model.toggleCandidate("cache1000")
            const trash = findChild(page, "aitools.trash")
            tryVerify(() => trash.enabled)
            trash.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryVerify(() => page.confirmSheet.opened)
            tryVerify(() => CVFocus.holdsFocus(page.confirmSheet.contentItem), 2000,
                      "the focus in the sheet: " + (focused() ? focused().objectName : "nothing"))
            for (const stop of AccessibilityAudit.tabChain(page.confirmSheet.contentItem))
                verify(stop.inRoot && stop.focusRing && stop.onScreen, stop.label)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !page.confirmSheet.visible)
            tryVerify(() => focused() === trash, 2000, "the focus back from the sheet")
        }

        function test_everyLabelIsReadInBothLanguages() {
            for (const language of ["en", "zh-Hans"]) {
                verify(TestEnvironment.setDefault("app.language", language))
                AIToolsFixture.reset(3, 0)
                page = createTemporaryObject(pageComponent, stage, {model: AIToolsFixture.model})
                const read = state => {
                    waitForRendering(stage)
                    const label = language + " " + state
                    compare(AccessibilityAudit.problems(stage), [], label)
                    compare(AccessibilityAudit.treeProblems(stage.Window.contentItem, language,
                                                            shownNames), [], label)
                    compare(AccessibilityAudit.unreadTexts(stage.Window.contentItem), [], label)
                }
                read("idle")
                scanned()
                read("preview")
                // A candidate's checkbox tells its path and size with its title.
                const toggle = AccessibilityAudit.describe(findChild(page, "aitools.toggle.cache1000"))
                verify(toggle.description.includes("cache1000") && toggle.description.includes("MB"),
                       toggle.description)
                page.model.toggleCandidate("cache1000")
                page.model.requestConfirmation()
                tryVerify(() => page.confirmSheet.opened)
                read("confirmation")
                keyClick(Qt.Key_Escape)
                tryVerify(() => !page.confirmSheet.visible)
                page.destroy()
                page = null
                wait(0)
                AIToolsFixture.release()
            }
        }
    }
}

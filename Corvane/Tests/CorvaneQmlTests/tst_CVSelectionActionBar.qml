import QtQuick
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the components under test live on this stage.
Rectangle {
    id: stage
    width: 640
    height: 480
    color: CVTheme.content

    Component {
        id: barComponent
        CVSelectionActionBar {
            property int actions: 0
            width: 560
            buttonIdentifier: "cleanup.clean"
            actionHelp: "Moves the selected items to the Trash"
            onAction: actions += 1
            Text { text: "Preview is 2 minutes old"; font.pixelSize: 11; color: CVTheme.secondary }
        }
    }

    Component {
        id: progressComponent
        CVWorkProgressView { width: 300; title: "Moving" }
    }

    Component {
        id: gallery
        Rectangle {
            width: 560
            height: 220
            color: CVTheme.content
            Column {
                width: parent.width
                y: 10
                spacing: 16
                CVSelectionActionBar {
                    width: parent.width
                    selectedCount: 12
                    selectedBytes: "3.4 GB"
                    canClean: true
                    Text { text: "Preview is 2 minutes old"; font.pixelSize: 11; color: CVTheme.secondary }
                }
                CVSelectionActionBar {
                    width: parent.width
                    selectedCount: 12
                    selectedBytes: "3.4 GB"
                    canClean: true
                    progress: 0.42
                }
                CVWorkProgressView { x: 24; width: 300; value: 0.7; title: "Scanning caches" }
            }
        }
    }

    ComponentTestCase {
        name: "CVSelectionActionBar"

        function initTestCase() {
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function cleanupTestCase() {
            TestEnvironment.removeDefault("app.language")
        }

        function test_theSummaryLine() {
            const bar = createTemporaryObject(barComponent, stage, {selectedBytes: "1.2 GB"})
            const summary = findChild(bar, "selectionSummary")
            compare(summary.text, "Nothing selected")
            bar.selectedCount = 3
            compare(summary.text, "3 selected · 1.2 GB")
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            compare(summary.text, "已选 3 项 · 1.2 GB")
            bar.selectedCount = 0
            compare(summary.text, "未选择任何项目")
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function test_theButtonRunsTheActionOnlyWhenItMay() {
            const bar = createTemporaryObject(barComponent, stage, {selectedCount: 2})
            waitForRendering(bar)
            const button = findChild(bar, "cleanup.clean")
            verify(button)
            verify(!button.enabled)
            mouseClick(button)
            compare(bar.actions, 0)
            bar.canClean = true
            verify(button.enabled)
            verify(button.width >= 128)
            compare(button.title, "Clean Selected")
            compare(button.symbol, "trash")
            compare(button.help, "Moves the selected items to the Trash")
            mouseClick(button)
            compare(bar.actions, 1)
            // Running, even at 0: disabled, with the progress line at 0%.
            bar.progress = 0
            verify(!button.enabled)
            const progress = findChild(bar, "actionProgress")
            verify(progress.visible)
            compare(findChild(progress, "progressPercentage").text, "0%")
            compare(findChild(progress, "progressTitle").text, "Moving to the Trash…")
            bar.progress = null
            verify(!progress.visible)
            verify(button.enabled)
        }

        function test_theProgressLineClampsAndTruncates_data() {
            return [
                {tag: "full", value: 1.0, text: "100%", fill: 300},
                {tag: "past full", value: 1.7, text: "100%", fill: 300},
                {tag: "below zero", value: -0.2, text: "0%", fill: 0},
                {tag: "not a number", value: NaN, text: "0%", fill: 0},
                {tag: "infinite", value: Infinity, text: "0%", fill: 0},
                {tag: "almost done", value: 0.999, text: "99%", fill: 299.7},
                {tag: "just under 29", value: 0.29, text: "28%", fill: 87},
            ]
        }

        function test_theProgressLineClampsAndTruncates(data) {
            const view = createTemporaryObject(progressComponent, stage, {value: data.value})
            compare(findChild(view, "progressPercentage").text, data.text)
            fuzzyCompare(findChild(view, "progressFill").width, data.fill, 0.001)
            compare(view.Accessible.name, "Moving")
            compare(view.Accessible.description, data.text)
        }

        function test_aLongTitleKeepsThePercentageInPlace() {
            const view = createTemporaryObject(progressComponent, stage, {value: 0.5})
            view.title = "A title far too long for one line of a three hundred point wide progress view"
            const title = findChild(view, "progressTitle")
            const percentage = findChild(view, "progressPercentage")
            verify(title.truncated)
            compare(title.lineCount, 1)
            compare(percentage.x + percentage.width, 300)
            verify(title.x + title.width <= percentage.x)
        }

        function test_snapshots() {
            saveSnapshots(createTemporaryObject(gallery, stage), "selection-action-bar")
        }
    }
}

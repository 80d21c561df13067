pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the workbenches under test live on this stage.
Rectangle {
    id: stage
    width: 1000
    height: 700
    color: CVTheme.content

    readonly property var categories: ["userCache", "userLogs", "browsers", "xcode", "brew",
        "node", "aiApps", "docker", "wallpaper", "installerPackages", "largeAppData", "orphans",
        "temp", "trash", "systemLogs"]

    // A junk scan journey with the first `done` categories completed and the next one active.
    // Its run started at `startedAt`, by default 1700000000000.
    function junkJourney(status, done, startedAt) {
        return journeyActiveAt(status, done,
                               status === CVScanStatus.Running ? categories[done] : "",
                               startedAt === undefined ? 1700000000000 : startedAt)
    }
    function journeyActiveAt(status, done, activeID, startedAt) {
        const stages = categories.map((id, index) => ({
            id: id,
            completed: index < done,
            partial: index === 1,
            count: index < done && index !== 1 ? index * 3 : undefined
        }))
        return CVScanSupport.journey(status, stages, activeID, startedAt)
    }

    Component {
        id: workbenchComponent
        CVScanWorkbench {
            width: 700
            height: 300
            Rectangle {
                objectName: "pageContent"
                anchors.fill: parent
                color: "transparent"
            }
        }
    }

    Component {
        id: gallery
        Rectangle {
            property alias workbench: galleryWorkbench
            width: 640
            height: 460
            color: CVTheme.content
            CVScanWorkbench {
                id: galleryWorkbench
                anchors.fill: parent
                journey: stage.junkJourney(CVScanStatus.Running, 4)
                CVCard {
                    x: 8; y: 16
                    width: parent.width - 24
                    padding: 16
                    Text { text: "Page content"; color: CVTheme.label; font.pixelSize: 13 }
                }
            }
        }
    }

    ComponentTestCase {
        name: "CVScanWorkbench"

        // Colours as drawn: the same to the eight bits of each channel.
        function sameColor(first, second) {
            return String(first) === String(second)
        }

        function cleanup() {
            CVTheme.reduceMotion = false
            TestEnvironment.removeDefault("app.appearance")
        }

        function row(workbench, stageID) {
            return findChild(workbench, "scan.step." + stageID)
        }

        function test_plannedStagesShowAsWaitingBeforeTheFirstScan() {
            const workbench = createTemporaryObject(workbenchComponent, stage,
                {stages: ["scan.stage.npm", "scan.stage.brew"]})
            compare(workbench.rows.length, 2)
            for (const id of ["scan.stage.npm", "scan.stage.brew"]) {
                const step = row(workbench, id)
                verify(step, id)
                compare(findChild(step, "stageSymbol").symbol, "terminal")
                verify(sameColor(findChild(step, "stepTitle").color, CVTheme.label))
                verify(!findChild(step, "secondLine").visible)
                verify(!findChild(step, "badge").visible)
                compare(step.Accessible.name, L10n.string(id) + ", " + L10n.string("scan.state.waiting"))
            }
            compare(findChild(row(workbench, "scan.stage.brew"), "stepTitle").text,
                    L10n.string("scan.stage.brew"))
        }

        function test_theActiveStageIsHighlightedAndReading() {
            const workbench = createTemporaryObject(workbenchComponent, stage,
                                                    {journey: stage.junkJourney(CVScanStatus.Running, 4)})
            const active = row(workbench, "brew")
            verify(active.current)
            verify(sameColor(findChild(active, "rowBackground").color, CVTheme.surfaceInset))
            verify(sameColor(findChild(active, "tileFill").color, CVTheme.surface))
            verify(findChild(active, "readingLine").visible)
            verify(findChild(active, "dotsTimer").running)
            verify(findChild(active, "movingDots").visible)
            compare(findChild(active, "stepTitle").font.weight, Font.DemiBold)
            // Others: completed with a count, partial without one, and waiting in grey.
            const counted = row(workbench, "xcode")
            verify(findChild(counted, "badge").visible)
            compare(findChild(counted, "badgeSymbol").symbol, "checkmark.circle.fill")
            compare(findChild(counted, "detailLine").text, L10n.format("scan.stage_count", [9]))
            compare(counted.Accessible.name, L10n.string("cleanup.cat.xcode") + ", "
                    + L10n.string("scan.state.done") + ", " + L10n.format("scan.stage_count", [9]))
            const partial = row(workbench, "userLogs")
            compare(findChild(partial, "badgeSymbol").symbol, "exclamationmark.circle.fill")
            verify(sameColor(findChild(partial, "badgeSymbol").color, CVTheme.warning))
            compare(findChild(partial, "detailLine").text, L10n.string("scan.state.partial"))
            const waiting = row(workbench, "trash")
            verify(sameColor(findChild(waiting, "stepTitle").color, CVTheme.secondary))
            verify(sameColor(findChild(waiting, "rowBackground").color, Qt.rgba(0, 0, 0, 0)))
            verify(findChild(workbench, "pageContent"))
            compare(findChild(workbench, "workbenchContent").x, 150)
        }

        function test_aStoppedJourneyShowsItsActiveStageAsWaiting() {
            // The running journey as it was stopped: its active stage kept.
            const journey = stage.journeyActiveAt(CVScanStatus.Stopped, 4, "brew", 1700000000000)
            const workbench = createTemporaryObject(workbenchComponent, stage, {journey: journey})
            const stopped = row(workbench, "brew")
            verify(!stopped.current)
            verify(!findChild(stopped, "secondLine").visible)
            verify(sameColor(findChild(stopped, "rowBackground").color, Qt.rgba(0, 0, 0, 0)))
        }

        function test_theListScrollsToCentreANewActiveStage() {
            const workbench = createTemporaryObject(workbenchComponent, stage,
                                                    {journey: stage.junkJourney(CVScanStatus.Running, 0)})
            const list = findChild(workbench, "stepList")
            compare(list.contentY, 0)
            verify(list.contentHeight > list.height)
            workbench.journey = stage.junkJourney(CVScanStatus.Running, 12)
            tryVerify(() => workbench.scrollAnimation.running)
            tryVerify(() => !workbench.scrollAnimation.running)
            const active = row(workbench, "temp")
            const centre = findChild(workbench, "stepColumn").y + active.y + active.height / 2
            const expected = Math.min(centre - list.height / 2, list.contentHeight - list.height)
            fuzzyCompare(list.contentY, expected, 0.5)
        }

        function test_reducedMotionStillsTheDotsAndJumpsToTheActiveStage() {
            CVTheme.reduceMotion = true
            const workbench = createTemporaryObject(workbenchComponent, stage,
                                                    {journey: stage.junkJourney(CVScanStatus.Running, 0)})
            const active = row(workbench, "userCache")
            verify(findChild(active, "stillDots").visible)
            compare(findChild(active, "stillDots").text, "\u00B7\u00B7\u00B7")
            verify(!findChild(active, "movingDots").visible)
            verify(!findChild(active, "dotsTimer").running)
            const list = findChild(workbench, "stepList")
            workbench.journey = stage.junkJourney(CVScanStatus.Running, 12)
            tryVerify(() => list.contentY > 0)
            verify(!workbench.scrollAnimation.running)
        }

        function test_theStepColumnNarrowsBelow880Points() {
            const workbench = createTemporaryObject(workbenchComponent, stage,
                                                    {journey: stage.junkJourney(CVScanStatus.Idle, 0)})
            compare(findChild(workbench, "stepList").width, 150)
            compare(findChild(workbench, "stepColumn").x, 8)
            workbench.width = 880
            compare(findChild(workbench, "stepList").width, 190)
            compare(findChild(workbench, "stepColumn").x, 16)
            compare(findChild(workbench, "workbenchContent").width, 690)
        }

        function test_longTitlesTakeTwoLinesAndTheirTooltip() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            const workbench = createTemporaryObject(workbenchComponent, stage,
                                                    {journey: stage.junkJourney(CVScanStatus.Idle, 0)})
            const list = findChild(workbench, "stepList")
            for (const id of stage.categories) {
                const title = findChild(row(workbench, id), "stepTitle")
                verify(title.lineCount <= 2, id + ": " + title.lineCount + " lines")
            }
            const xcode = findChild(row(workbench, "xcode"), "stepTitle")
            verify(xcode.truncated, "\"" + xcode.text + "\" is cut short in the narrow column")
            compare(findChild(row(workbench, "xcode"), "titleTip").text, xcode.text)
            compare(list.width, 150, "the column keeps its width")
            TestEnvironment.removeDefault("app.language")
        }

        // In the narrow column a title breaks only between words: a word too long for it is cut
        // with an ellipsis (its tooltip holds the whole title), never split over two lines.
        function test_narrowTitlesBreakOnlyBetweenWords() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            const ids = ["scan.stage.appData", "scan.stage.cliData", "scan.stage.conversations",
                         "scan.stage.models", "scan.stage.worktrees", "scan.stage.verify",
                         "scan.stage.npm", "scan.stage.manual"]
            for (const active of ["", "scan.stage.conversations"]) {
                const stages = ids.map(id => ({id: id, completed: false, partial: false}))
                const journey = CVScanSupport.journey(active === "" ? CVScanStatus.Idle
                                                                    : CVScanStatus.Running,
                                                      stages, active, 1700000000000)
                const workbench = createTemporaryObject(workbenchComponent, stage,
                                                        {journey: journey, stages: ids})
                compare(workbench.columnWidth, 150)
                for (const id of ids) {
                    const title = findChild(row(workbench, id), "stepTitle")
                    const words = title.text.split(" ").length
                    verify(title.lineCount <= Math.min(words, 2),
                           title.text + ": " + title.lineCount + " lines")
                    verify(title.font.pixelSize === CVTheme.fontCallout, title.text)
                }
                const conversations = findChild(row(workbench, "scan.stage.conversations"),
                                                "stepTitle")
                compare(conversations.lineCount, 1)
            }
            TestEnvironment.removeDefault("app.language")
        }

        function test_theListScrollsInsideItsAreaAndANewScanStartsAtTheTop() {
            CVTheme.reduceMotion = true
            const workbench = createTemporaryObject(workbenchComponent, stage,
                                                    {journey: stage.junkJourney(CVScanStatus.Running, 0)})
            const list = findChild(workbench, "stepList")
            workbench.journey = stage.junkJourney(CVScanStatus.Running, 14)
            tryVerify(() => list.contentY > 0)
            // A taller list leaves less to scroll: the scroll stays inside it.
            workbench.height = 900
            tryVerify(() => list.contentY <= Math.max(0, list.contentHeight - list.height))
            workbench.height = 300
            workbench.journey = stage.junkJourney(CVScanStatus.Running, 13)
            tryVerify(() => list.contentY > 0)
            // The scan ends and a new one starts.
            const finished = stage.junkJourney(CVScanStatus.Complete, 15)
            workbench.journey = finished
            const next = stage.junkJourney(CVScanStatus.Idle, 0, finished.startedAt + 60000)
            workbench.journey = next
            compare(list.contentY, 0)
        }

        function test_snapshots() {
            const item = createTemporaryObject(gallery, stage)
            saveSnapshots(item, "scan-workbench")
            item.workbench.journey = stage.junkJourney(CVScanStatus.Partial, 15)
            saveSnapshots(item, "scan-workbench-partial")
        }
    }
}

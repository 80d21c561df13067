// The two-column frame in which a page shows a scan: on the left a narrow, scrollable list of the
// scan's steps with each step's state, on the right the page's own content (the children given to
// the workbench). The list follows `journey` (a `scanJourney`) and only displays it; before the first scan, when the journey has no stages, it lists `stages` as planned steps.
// When the active stage changes, the list scrolls to centre it. Assistive technologies hear the
// scan start, reach each step (at most every few seconds) and finish with what it found.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: workbench

    // A `scanJourney`, held as var: Qt 6.4's compiled bindings cannot read an enumeration out of a
    // property typed as a value type.
    property var journey: CVScanSupport.journey(CVScanStatus.Idle, [], "", 0)
    property var stages: []
    property bool reduceMotion: CVTheme.reduceMotion
    default property alias content: contentArea.data

    readonly property bool narrow: width < 880
    readonly property real columnWidth: narrow ? 150 : 190
    readonly property real columnPadding: narrow ? CVTheme.spacingStandard : CVTheme.spacingLoose
    readonly property var status: journey.status
    readonly property var rows: {
        void L10n.language
        return CVScanSupport.stepRows(journey, stages)
    }
    readonly property alias scrollAnimation: scrollAnimation

    property string shownActiveID
    // What a finished scan found, in words ("5 found · 477 MB reclaimable"); told with the news
    // that the scan finished.
    property string finishedSummary
    readonly property alias announcer: announcer
    property int announcedStatus: CVScanStatus.Idle

    // Tells assistive technologies `text` as news (a page's own long work: a cleanup done).
    function announce(text) {
        announcer.announce(text)
    }

    property string announcedStep

    // The scan's start, its end and each step it reaches, as a screen reader hears them.
    function announceStatus() {
        const status = workbench.journey.status
        if (status === workbench.announcedStatus)
            return
        const before = workbench.announcedStatus
        workbench.announcedStatus = status
        if (status === CVScanStatus.Running) {
            workbench.announcedStep = ""
            if (before !== CVScanStatus.Running)
                announcer.announce(L10n.string("a11y.scan_started"))
        } else if (status === CVScanStatus.Complete || status === CVScanStatus.Partial) {
            // The summary a page gives is bound to the same model: read it once that settled.
            CVLater.call(workbench.announceFinished)
        } else if (status === CVScanStatus.Stopped) {
            announcer.announce(L10n.string("a11y.scan_stopped"))
        }
    }
    function announceFinished() {
        announcer.announce(workbench.finishedSummary !== ""
                           ? L10n.format("a11y.scan_finished_with", [workbench.finishedSummary])
                           : L10n.string("a11y.scan_finished"))
    }
    function announceStep() {
        const id = workbench.journey.activeID
        if (workbench.journey.status !== CVScanStatus.Running || id === ""
                || id === workbench.announcedStep)
            return
        workbench.announcedStep = id
        const row = workbench.rows.find(each => each.id === id)
        if (row)
            announcer.announceProgress(L10n.format("a11y.scan_step", [row.title]))
    }

    // Centres the row of `stageID` in the list, animated unless motion is reduced.
    function scrollTo(stageID) {
        stepColumn.forceLayout()
        const row = stepRepeater.itemForStage(stageID)
        if (!row)
            return
        const centred = stepColumn.y + row.y + row.height / 2 - stepList.height / 2
        const target = Math.max(0, Math.min(centred, stepList.contentHeight - stepList.height))
        scrollAnimation.stop()
        if (reduceMotion) {
            stepList.contentY = target
        } else {
            scrollAnimation.to = target
            scrollAnimation.start()
        }
    }

    // A step row with the focus went with the rows it belonged to.
    property bool stepFocusPending: false
    function restoreStepFocus() {
        if (!workbench.stepFocusPending)
            return
        workbench.stepFocusPending = false
        if (CVFocus.isLost(workbench))
            workbench.focusStep(stepList.focusedIndex)
    }

    // Puts the focus on step `index` (kept inside the list) and scrolls it into view.
    function focusStep(index) {
        if (stepRepeater.count === 0)
            return
        const bounded = Math.max(0, Math.min(index, stepRepeater.count - 1))
        const row = stepRepeater.itemAt(bounded)
        if (!row)
            return
        stepList.focusedIndex = bounded
        workbench.revealStep(row)
        row.forceActiveFocus(Qt.TabFocusReason)
    }

    // Scrolls the list just enough to show `row`.
    function revealStep(row) {
        stepColumn.forceLayout()
        const top = stepColumn.y + row.y
        if (top < stepList.contentY)
            stepList.contentY = Math.max(0, top - workbench.columnPadding)
        else if (top + row.height > stepList.contentY + stepList.height)
            stepList.contentY = Math.min(top + row.height + workbench.columnPadding - stepList.height,
                                         Math.max(0, stepList.contentHeight - stepList.height))
    }

    // The step with the focus stays in view as the list grows shorter.
    function keepFocusedStepInView() {
        const row = stepRepeater.itemAt(stepList.focusedIndex)
        if (row && row.activeFocus)
            workbench.revealStep(row)
    }

    // The list's scroll, kept inside its own area when its rows or its height change.
    function keepScrollInBounds() {
        const limit = Math.max(0, stepList.contentHeight - stepList.height)
        if (stepList.contentY > limit || stepList.contentY < 0) {
            scrollAnimation.stop()
            stepList.contentY = Math.max(0, Math.min(stepList.contentY, limit))
        }
    }

    property real shownStart: 0

    onJourneyChanged: {
        // A new scan lists its steps from the top.
        const start = journey.startedAt
        if (start !== shownStart) {
            shownStart = start
            scrollAnimation.stop()
            stepList.contentY = 0
        }
        announceStatus()
        announceStep()
        const active = journey.activeID
        if (active === shownActiveID)
            return
        shownActiveID = active
        if (active !== "")
            CVLater.call(scrollTo, active)
    }
    Component.onCompleted: {
        shownActiveID = journey.activeID
        shownStart = journey.startedAt
        // A page opened on a scan already under way or done says nothing of it.
        announcedStatus = journey.status
    }

    CVAnnouncer {
        id: announcer
        objectName: "scanAnnouncer"
    }

    Flickable {
        id: stepList
        objectName: "stepList"
        // One Tab stop; Up, Down, Home and End move through the steps. It only informs, so focus
        // placement passes it over for the page's first useful control.
        readonly property bool informational: true
        property int focusedIndex: -1
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: L10n.string("a11y.scan_steps")
        Keys.onUpPressed: workbench.focusStep(stepList.focusedIndex - 1)
        Keys.onDownPressed: workbench.focusStep(stepList.focusedIndex + 1)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home)
                workbench.focusStep(0)
            else if (event.key === Qt.Key_End)
                workbench.focusStep(stepRepeater.count - 1)
            else
                return
            event.accepted = true
        }
        // Tab lands on the step being read (or the first); the focus then rests on that row.
        onActiveFocusChanged: {
            if (!activeFocus)
                return
            const current = workbench.rows.findIndex(row => row.current)
            workbench.focusStep(stepList.focusedIndex >= 0 ? stepList.focusedIndex
                                                            : Math.max(0, current))
        }
        width: workbench.columnWidth
        height: parent.height
        contentWidth: width
        contentHeight: stepColumn.height + 2 * workbench.columnPadding
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        onContentHeightChanged: workbench.keepScrollInBounds()
        onHeightChanged: {
            workbench.keepScrollInBounds()
            CVLater.call(workbench.keepFocusedStepInView)
        }
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            Accessible.name: L10n.string("a11y.scan_steps")
            policy: Controls.ScrollBar.AsNeeded
        }

        NumberAnimation {
            id: scrollAnimation
            target: stepList
            property: "contentY"
            duration: 200
            easing.type: Easing.OutQuad
        }

        Column {
            id: stepColumn
            objectName: "stepColumn"
            x: workbench.columnPadding
            y: workbench.columnPadding
            width: workbench.columnWidth - 2 * workbench.columnPadding
            spacing: CVTheme.spacingTight

            Repeater {
                id: stepRepeater

                function itemForStage(stageID) {
                    for (let index = 0; index < count; ++index) {
                        const item = itemAt(index)
                        if (item && item.row.id === stageID)
                            return item
                    }
                    return null
                }

                model: workbench.rows
                // Every change of the journey or the language makes the rows anew: a step that
                // had the focus gives it to its successor in the same place.
                onItemAdded: {
                    if (workbench.stepFocusPending)
                        CVLater.call(workbench.restoreStepFocus)
                }
                delegate: CVScanStepRow {
                    required property var modelData
                    Component.onDestruction: {
                        if (activeFocus)
                            workbench.stepFocusPending = true
                    }
                    row: modelData
                    width: stepColumn.width
                    journeyIdle: workbench.status === CVScanStatus.Idle
                    reduceMotion: workbench.reduceMotion
                }
            }
        }
    }

    Item {
        id: contentArea
        objectName: "workbenchContent"
        x: workbench.columnWidth
        width: parent.width - workbench.columnWidth
        height: parent.height
    }
}

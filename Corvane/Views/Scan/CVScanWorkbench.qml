// The two-column frame in which a page shows a scan: on the left a narrow, scrollable list of the
// scan's steps with each step's state, on the right the page's own content (the children given to
// the workbench). The list follows `journey` (a `scanJourney`) and only displays it; before the first scan, when the journey has no stages, it lists `stages` as planned steps.
// When the active stage changes, the list scrolls to centre it.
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
    readonly property real columnPadding: narrow ? 8 : 16
    readonly property var status: journey.status
    readonly property var rows: {
        void L10n.language
        return CVScanSupport.stepRows(journey, stages)
    }
    readonly property alias scrollAnimation: scrollAnimation

    property string shownActiveID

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
        const active = journey.activeID
        if (active === shownActiveID)
            return
        shownActiveID = active
        if (active !== "")
            Qt.callLater(scrollTo, active)
    }
    Component.onCompleted: {
        shownActiveID = journey.activeID
        shownStart = journey.startedAt
    }

    Flickable {
        id: stepList
        objectName: "stepList"
        width: workbench.columnWidth
        height: parent.height
        contentWidth: width
        contentHeight: stepColumn.height + 2 * workbench.columnPadding
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        onContentHeightChanged: workbench.keepScrollInBounds()
        onHeightChanged: workbench.keepScrollInBounds()
        Controls.ScrollBar.vertical: Controls.ScrollBar {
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
                delegate: CVScanStepRow {
                    required property var modelData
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

// The cleanup preview: a summary bar with the totals, notices, the rescan button and the three
// selection buttons; the assistant's last error and review when there are any; and one scrolling
// list of category cards (header, caution note, items up to the display limit, a more row). A
// category the navigator asks for is opened and scrolled to the top once its group exists.
import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Layouts
import Corvane

Item {
    id: area

    required property CleanupPageModel model
    property bool reduceMotion: CVTheme.reduceMotion
    property bool showAIReview: false
    readonly property alias list: list

    // The row a focus request asked this list to bring to the top, until the list shows it there.
    // Rows are laid out lazily and the list gets its size only when the page is laid out, so
    // the scroll is applied again whenever the list's geometry or rows change, and the request is
    // done only when the row is seen at the top (or the list is at its end).
    property string pendingScroll: ""
    property int scrollChecks: 0

    function scrollTo(rowID) {
        area.pendingScroll = rowID
        area.scrollChecks = 0
        area.applyScroll()
    }

    function applyScroll() {
        if (area.pendingScroll === "" || !list.visible || list.height <= 0)
            return
        const index = area.model.rowModel.indexOf(area.pendingScroll)
        if (index < 0)
            return
        list.forceLayout()
        list.positionViewAtIndex(index, ListView.Beginning)
        Qt.callLater(area.checkScroll)
    }

    // Done when the row is at the top, or as near as the end of the list allows; otherwise tried
    // again on the next turns of the event loop (and on the next change of the list).
    function checkScroll() {
        if (area.pendingScroll === "")
            return
        const index = area.model.rowModel.indexOf(area.pendingScroll)
        const row = index >= 0 ? list.itemAtIndex(index) : null
        if (row && row.y + row.height <= list.contentY + list.height + 1
                && (Math.abs(row.y - list.contentY) < 1 || list.atYEnd)) {
            area.pendingScroll = ""
            // A list of the scan in progress goes away with the scan; the finished preview's list
            // scrolls there again and ends the request.
            if (area.model.content === "preview")
                area.model.clearScrollTarget()
            return
        }
        if (++area.scrollChecks < 20)
            area.applyScroll()
    }

    Component.onCompleted: {
        if (area.model.scrollTarget !== "")
            area.scrollTo(area.model.scrollTarget)
    }

    Connections {
        target: area.model
        function onScrollToRow(rowID) { area.scrollTo(rowID) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Summary bar.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: summaryLayout.implicitHeight + 14
            color: Qt.rgba(CVTheme.surface.r, CVTheme.surface.g, CVTheme.surface.b, 0.95)

            Flow {
                id: summaryLayout
                x: 24
                y: 7
                width: parent.width - 48
                spacing: 12

                Column {
                    id: summaryContent
                    spacing: 2
                    width: Math.min(summaryLayout.width, Math.max(implicitWidth, 200))

                    Text {
                        objectName: "summaryHeadline"
                        text: {
                            const status = area.model.journeyStatus
                            return status === "running" || status === "stopped"
                                ? L10n.format("cleanup.scan_found", [area.model.foundCount])
                                : L10n.format("cleanup.preview_total", [area.model.totalBytesText])
                        }
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: CVTheme.label
                    }
                    Row {
                        visible: area.model.cleanedCount > 0 && area.model.journeyStatus !== "running"
                        spacing: 4
                        CVSymbol { symbol: "checkmark.circle.fill"; size: 10; color: CVTheme.success }
                        Text {
                            text: L10n.format("cleanup.cleaned_inline", [area.model.cleanedCount])
                            font.pixelSize: 10
                            font.weight: Font.Medium
                            color: CVTheme.success
                        }
                    }
                    Row {
                        visible: area.model.hasPartialGroup
                        spacing: 4
                        CVSymbol { symbol: "info.circle"; size: 10; color: CVTheme.secondary }
                        Text {
                            text: L10n.string("cleanup.partial_scan")
                            font.pixelSize: 10
                            color: CVTheme.secondary
                        }
                    }
                    Row {
                        visible: area.model.isAIEnriching
                        spacing: 5
                        Controls.BusyIndicator { width: 12; height: 12; running: parent.visible }
                        Text {
                            text: area.model.scanHint !== ""
                                ? CVScanSupport.progressText(area.model.scanHint)
                                : L10n.string("cleanup.ai_busy")
                            font.pixelSize: 10
                            color: CVTheme.secondary
                        }
                    }
                    Text {
                        objectName: "permanentNotice"
                        visible: area.model.selectedIncludesTrashEmpty
                        text: L10n.string("cleanup.confirm.empty_action")
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: CVTheme.warning
                    }
                }

                Row {
                    spacing: 8
                    Controls.Button {
                        objectName: "cleanup.rescan"
                        visible: area.model.isPreviewPhase && !area.model.hasStalePreview
                        enabled: !area.model.isAIEnriching
                        text: L10n.string("cleanup.rescan")
                        icon.name: "view-refresh"
                        Accessible.name: L10n.string("cleanup.rescan")
                        onClicked: if (!area.model.isAIEnriching) area.model.runScan(true)
                        CleanupHelpTip { text: L10n.string("cleanup.rescan") }
                    }
                    Controls.Button {
                        objectName: "cleanup.selectLowRisk"
                        text: L10n.string("cleanup.select_safe")
                        enabled: area.model.canEditSelection && area.model.lowRiskCount > 0
                        onClicked: area.model.selectLowRisk()
                        CleanupHelpTip { text: L10n.string("cleanup.select_safe_help") }
                    }
                    Controls.Button {
                        objectName: "cleanup.selectAll"
                        text: L10n.string("common.select_all")
                        enabled: area.model.canEditSelection && area.model.selectableCount > 0
                                 && !area.model.allSelectableSelected
                        onClicked: area.model.selectAll()
                        CleanupHelpTip { text: L10n.string("cleanup.select_all_help") }
                    }
                    Controls.Button {
                        objectName: "cleanup.clearSelection"
                        text: L10n.string("common.deselect_all")
                        enabled: area.model.canEditSelection && area.model.selectedCount > 0
                        onClicked: area.model.clearSelection()
                        CleanupHelpTip { text: L10n.string("cleanup.clear_selection_help") }
                    }
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 0.5
                color: CVTheme.separator
            }
        }

        Text {
            visible: area.model.lastAIError !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 6
            text: area.model.lastAIError
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: CVTheme.warning
        }

        CleanupDisclosure {
            objectName: "aiReview"
            visible: area.model.aiNarrative !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 6
            title: L10n.string("common.ai_review")
            titleWeight: Font.Medium
            open: area.showAIReview
            onOpenChanged: area.showAIReview = open
            CVAIResultCard {
                width: area.width - 48 - 16
                text: area.model.aiNarrative
            }
        }

        ListView {
            id: list
            objectName: "previewList"
            visible: area.model.hasGroups
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            leftMargin: 24
            rightMargin: 24
            topMargin: 10
            bottomMargin: 10
            reuseItems: false
            model: area.model.rowModel
            Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

            // Rows fade in and out, and the rest slide, when a category arrives, goes or moves;
            // opening and closing a category and listing more items are not animated.
            readonly property bool animatesChanges: !area.reduceMotion
                                                    && area.model.rowModel.categoriesChanged
            add: Transition {
                enabled: list.animatesChanges
                NumberAnimation {
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 180
                    easing.type: Easing.OutQuad
                }
            }
            remove: Transition {
                enabled: list.animatesChanges
                NumberAnimation {
                    property: "opacity"
                    to: 0
                    duration: 180
                    easing.type: Easing.OutQuad
                }
            }
            displaced: Transition {
                enabled: list.animatesChanges
                NumberAnimation { property: "y"; duration: 180; easing.type: Easing.OutQuad }
                // A row whose fade-in was cut short by another change ends fully shown.
                NumberAnimation { property: "opacity"; to: 1; duration: 180 }
            }

            onHeightChanged: area.applyScroll()
            onCountChanged: area.applyScroll()
            onVisibleChanged: area.applyScroll()
            // The user scrolls: a pending focus request gives way.
            onMovementStarted: {
                area.pendingScroll = ""
                area.model.clearScrollTarget()
            }

            delegate: Loader {
                id: rowLoader
                required property var row
                width: ListView.view.width - 48
                sourceComponent: rowLoader.row.kind === "header" ? headerRow
                               : rowLoader.row.kind === "caution" ? cautionRow
                               : rowLoader.row.kind === "item" ? itemRowComponent : moreRow
                Component {
                    id: headerRow
                    CleanupCategoryHeader { row: rowLoader.row; model: area.model }
                }
                Component {
                    id: itemRowComponent
                    CleanupItemRow { row: rowLoader.row; model: area.model }
                }
                Component {
                    id: cautionRow
                    Item {
                        readonly property bool ends: rowLoader.row.groupEmpty
                        implicitHeight: cautionText.implicitHeight + 7 + (ends ? 12 : 0)
                        Rectangle {
                            width: parent.width
                            height: parent.height - (parent.ends ? 12 : 0)
                            color: CVTheme.surface
                            radius: parent.ends ? 12 : 0
                        }
                        Text {
                            id: cautionText
                            objectName: "cautionText"
                            x: 14
                            width: parent.width - 28
                            text: L10n.string(rowLoader.row.textKey)
                            wrapMode: Text.Wrap
                            font.pointSize: CVSupport.pointSize(10.5)
                            color: CVTheme.secondary
                        }
                        CVRowSeparator { y: cautionText.implicitHeight + 6; width: parent.width }
                    }
                }
                Component {
                    id: moreRow
                    Item {
                        objectName: "more." + rowLoader.row.category
                        implicitHeight: moreText.implicitHeight + 18 + 12
                        Rectangle {
                            width: parent.width
                            height: parent.height - 12
                            color: CVTheme.surface
                            radius: 12
                            Rectangle { width: parent.width; height: 12; color: CVTheme.surface }
                        }
                        Text {
                            id: moreText
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 9
                            text: L10n.format("cleanup.show_more_items", [rowLoader.row.remaining])
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: CVTheme.accent
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: area.model.showMore(rowLoader.row.category,
                                                           rowLoader.row.limit)
                        }
                    }
                }
            }
        }

        Item {
            visible: !area.model.hasGroups
            Layout.fillWidth: true
            Layout.fillHeight: true
            Text {
                objectName: "emptyPreview"
                anchors.centerIn: parent
                text: area.model.journeyStatus === "stopped" ? L10n.string("scan.stopped_empty")
                                                             : L10n.string("cleanup.none")
                color: CVTheme.secondary
            }
        }
    }
}

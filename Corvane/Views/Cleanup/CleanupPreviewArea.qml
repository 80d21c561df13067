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
    // Whether the assistant's review is open; the page keeps it while it lives, across the
    // preview areas of its states, and is told of each toggle.
    property bool showAIReview: false
    signal showAIReviewToggled(bool open)
    readonly property alias list: list

    // The row a focus request asked this list to bring to the top, until the list has the row and
    // a size to scroll in: the list gets its size only when the page is laid out, and the row may
    // arrive later with its category.
    property string pendingScroll: ""

    function scrollTo(rowID) {
        area.pendingScroll = rowID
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
        area.pendingScroll = ""
        // A list of the scan in progress goes away with the scan; the finished preview's list
        // scrolls there again and ends the request.
        if (area.model.content === CleanupPageModel.Preview)
            area.model.clearScrollTarget()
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
            // The bar's vertical padding; no spacing token is 7.
            readonly property real padding: 7
            implicitHeight: summaryLayout.implicitHeight + 2 * padding
            color: Qt.rgba(CVTheme.surface.r, CVTheme.surface.g, CVTheme.surface.b, 0.95)

            Flow {
                id: summaryLayout
                x: CVTheme.paddingPage
                y: parent.padding
                width: parent.width - 2 * CVTheme.paddingPage
                spacing: CVTheme.spacingRelaxed

                Column {
                    id: summaryContent
                    spacing: CVTheme.spacingHairline
                    width: Math.min(summaryLayout.width, Math.max(implicitWidth, 200))

                    Text {
                        objectName: "summaryHeadline"
                        textFormat: Text.PlainText
                        text: area.model.headline
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        font.pixelSize: CVTheme.fontHeadline
                        font.weight: CVTheme.weightHeadline
                        color: CVTheme.label
                    }
                    Row {
                        visible: area.model.cleanedText !== ""
                        spacing: CVTheme.spacingTight
                        CVSymbol { symbol: "checkmark.circle.fill"; size: CVTheme.fontCaption2; color: CVTheme.success }
                        Text {
                            textFormat: Text.PlainText
                            text: area.model.cleanedText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            font.pixelSize: CVTheme.fontCaption2
                            font.weight: Font.Medium
                            color: CVTheme.success
                        }
                    }
                    Row {
                        visible: area.model.hasPartialGroup
                        spacing: CVTheme.spacingTight
                        CVSymbol { symbol: "info.circle"; size: CVTheme.fontCaption2; color: CVTheme.secondary }
                        Text {
                            textFormat: Text.PlainText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            text: L10n.string("cleanup.partial_scan")
                            font.pixelSize: CVTheme.fontCaption2
                            font.weight: CVTheme.weightCaption2
                            color: CVTheme.secondary
                        }
                    }
                    Row {
                        visible: area.model.isAIEnriching
                        spacing: CVTheme.spacingTight
                        Controls.BusyIndicator { width: 12; height: 12; running: parent.visible }
                        Text {
                            textFormat: Text.PlainText
                            text: area.model.aiBusyText
                            font.pixelSize: CVTheme.fontCaption2
                            font.weight: CVTheme.weightCaption2
                            color: CVTheme.secondary
                        }
                    }
                    Text {
                        objectName: "permanentNotice"
                        textFormat: Text.PlainText
                        visible: area.model.selectedIncludesTrashEmpty
                        text: L10n.string("cleanup.confirm.empty_action")
                        font.pixelSize: CVTheme.fontSubheadline
                        font.weight: Font.DemiBold
                        color: CVTheme.warning
                    }
                }

                Row {
                    spacing: CVTheme.spacingStandard
                    CVButton {
                        objectName: "cleanup.rescan"
                        visible: area.model.isPreviewPhase && !area.model.hasStalePreview
                        enabled: !area.model.isAIEnriching
                        title: L10n.string("cleanup.rescan")
                        symbol: "arrow.clockwise"
                        help: L10n.string("cleanup.rescan")
                        onClicked: if (!area.model.isAIEnriching) area.model.runScan(true)
                    }
                    CVButton {
                        objectName: "cleanup.selectLowRisk"
                        title: L10n.string("cleanup.select_safe")
                        help: L10n.string("cleanup.select_safe_help")
                        enabled: area.model.canEditSelection && area.model.lowRiskCount > 0
                        onClicked: area.model.selectLowRisk()
                    }
                    CVButton {
                        objectName: "cleanup.selectAll"
                        title: L10n.string("common.select_all")
                        help: L10n.string("cleanup.select_all_help")
                        enabled: area.model.canEditSelection && area.model.selectableCount > 0
                                 && !area.model.allSelectableSelected
                        onClicked: area.model.selectAll()
                    }
                    CVButton {
                        objectName: "cleanup.clearSelection"
                        title: L10n.string("common.deselect_all")
                        help: L10n.string("cleanup.clear_selection_help")
                        enabled: area.model.canEditSelection && area.model.selectedCount > 0
                        onClicked: area.model.clearSelection()
                    }
                }
            }

            CVRowSeparator {
                anchors.bottom: parent.bottom
                width: parent.width
            }
        }

        Text {
            visible: area.model.lastAIError !== ""
            Layout.fillWidth: true
            Layout.leftMargin: CVTheme.paddingPage
            Layout.rightMargin: CVTheme.paddingPage
            Layout.topMargin: CVTheme.spacingCompact
            text: area.model.lastAIError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontSubheadline
            font.weight: CVTheme.weightSubheadline
            color: CVTheme.warning
        }

        CleanupDisclosure {
            objectName: "aiReview"
            visible: area.model.aiNarrative !== ""
            Layout.fillWidth: true
            Layout.leftMargin: CVTheme.paddingPage
            Layout.rightMargin: CVTheme.paddingPage
            Layout.topMargin: CVTheme.spacingStandard
            Layout.bottomMargin: CVTheme.spacingStandard
            spacing: CVTheme.spacingCompact
            title: L10n.string("common.ai_review")
            titleWeight: Font.Medium
            open: area.showAIReview
            onOpenChanged: {
                if (open !== area.showAIReview)
                    area.showAIReviewToggled(open)
            }
            CVAIResultCard {
                width: area.width - 2 * CVTheme.paddingPage - CVTheme.spacingLoose
                text: area.model.aiNarrative
            }
        }

        CleanupPreviewList {
            id: list
            objectName: "previewList"
            pageModel: area.model
            visible: area.model.hasGroups
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            leftMargin: CVTheme.paddingPage
            rightMargin: CVTheme.paddingPage
            // The list's vertical padding.
            topMargin: CVTheme.spacingMedium
            bottomMargin: CVTheme.spacingMedium
            reuseItems: false
            model: area.model.rowModel
            Controls.ScrollBar.vertical: Controls.ScrollBar {
                Accessible.name: L10n.string("cleanup.a11y.results")
                policy: Controls.ScrollBar.AsNeeded
            }

            // Up and Down move between the rows' controls; the list itself keeps no current row.
            keyNavigationEnabled: false
            CVListNavigation {
                id: rowNavigation
                list: area.list
            }
            Keys.onUpPressed: event => event.accepted = rowNavigation.move(-1)
            Keys.onDownPressed: event => event.accepted = rowNavigation.move(1)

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

            // The delegate hands its row (the model's roles) to the row view of its kind, loaded
            // from the view's file with the row and the page model.
            delegate: Loader {
                id: rowLoader
                required property var model
                required property int kind
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                function load() {
                    // The kind may arrive before the row's roles do.
                    if (!rowLoader.model)
                        return
                    const row = rowLoader.model
                    const pageModel = (rowLoader.ListView.view as CleanupPreviewList).pageModel
                    switch (rowLoader.kind) {
                    case CleanupPreviewRowKind.Header:
                        rowLoader.setSource("CleanupCategoryHeader.qml", {row: row, model: pageModel})
                        break
                    case CleanupPreviewRowKind.Caution:
                        rowLoader.setSource("CleanupCautionRow.qml", {row: row})
                        break
                    case CleanupPreviewRowKind.Item:
                        rowLoader.setSource("CleanupItemRow.qml", {row: row, model: pageModel})
                        break
                    default:
                        rowLoader.setSource("CleanupMoreRow.qml", {row: row, model: pageModel})
                    }
                }
                Component.onCompleted: load()
                onKindChanged: load()
            }
        }

        Item {
            visible: !area.model.hasGroups
            Layout.fillWidth: true
            Layout.fillHeight: true
            Text {
                objectName: "emptyPreview"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: area.model.emptyText
                color: CVTheme.secondary
            }
        }
    }
}

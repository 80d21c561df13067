// The junk cleanup page: inside the scan workbench it shows what the cleanup service is doing (the
// invitation to scan, the running or stopped scan, the preview, the Trash run, the summary after
// it, a preview that must be rescanned, or a failed scan); under it the action bar while a fresh
// preview has a selection. The page holds view state only; its model goes through the service.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Qt.labs.qmlmodels
import Corvane

CVContentBackdrop {
    id: page

    property CleanupPageModel model
    // Set by the page area to the route it shows the page for (an AppNavigator.Route).
    property int route: -1
    readonly property int content: model ? model.content : CleanupPageModel.Idle
    readonly property alias confirmSheet: sheetPopup
    readonly property alias confirmSheetContent: sheetContent
    // The assistant's review is open; kept while the page lives, whichever state shows it.
    property bool showAIReview: false

    CVScanAnimationClock {
        id: scanAnimation
    }

    // The refresh command rescans, unless a scan or a Trash run is under way.
    NotificationListener {
        name: "Corvane.RefreshCurrentRoute"
        enabled: page.visible
        onPosted: page.model.refresh()
    }

    // Back in the foreground, the service keeps, expires or drops its preview.
    Connections {
        target: Application
        function onActiveChanged() {
            if (Application.active && page.model)
                page.model.sceneBecameActive()
        }
    }
    Component.onCompleted: {
        if (!page.model)
            return
        // The scan request is taken before the service looks at its preview again, so it meets
        // the preview the page was opened on.
        if (AppNavigator.consumeCleanupScanFlag())
            page.model.runScanIfNeeded()
        if (Application.active)
            page.model.sceneBecameActive()
        page.takeFocusRequest()
    }

    // A category the navigator asks for: the model keeps it until its group exists.
    function takeFocusRequest() {
        const category = AppNavigator.cleanupFocusCategory
        if (category === undefined || category === null)
            return
        page.model.focusCategory(category)
        AppNavigator.cleanupFocusCategory = undefined
    }

    // The rows' texts are built by the model in the interface language.
    Connections {
        target: L10n
        enabled: page.model !== null
        function onLanguageChanged() { page.model.languageChanged() }
    }

    // A scan request raised through the navigator starts at most one scan.
    Connections {
        target: AppNavigator
        enabled: page.model !== null
        function onShouldStartCleanupScanChanged() {
            if (AppNavigator.shouldStartCleanupScan && AppNavigator.consumeCleanupScanFlag())
                page.model.runScanIfNeeded()
        }
        function onCleanupFocusCategoryChanged() {
            page.takeFocusRequest()
        }
    }

    CVScanWorkbench {
        id: workbench
        objectName: "cleanupWorkbench"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: actionBar.visible ? actionBar.top : parent.bottom
        journey: page.model ? page.model.journey
                            : CVScanSupport.journey(CVScanStatus.Idle, [], "", 0)
        stages: page.model ? page.model.stageIDs : []
        finishedSummary: page.model
                         ? L10n.format("a11y.found_total", [page.model.foundCount, page.model.totalBytesText])
                         : ""

        // The state shown; built afresh whenever the page's content changes.
        FocusScope {
            id: contentArea
            objectName: "cleanupContent"
            // The item of the state shown.
            property Item shown: null
            focus: true
            anchors.fill: parent

            Repeater {
                model: [page.content]
                onItemAdded: (index, item) => contentArea.shown = item
                delegate: DelegateChooser {
                    role: "modelData"
                    // The scanning and stopped states: the compact card, and what was found so far.
                    DelegateChoice {
                        roleValue: CleanupPageModel.Scanning
                        CleanupScanCard {
                            anchors.fill: parent
                            model: page.model
                            clock: scanAnimation
                            compact: true
                            showAIReview: page.showAIReview
                            onShowAIReviewToggled: open => page.showAIReview = open
                            card.title: page.model.scanTitle
                            card.stoppable: true
                            onStopRequested: page.model.cancelScan()
                            card.identifier: "cleanup.stopScan"
                        }
                    }
                    DelegateChoice {
                        roleValue: CleanupPageModel.Stopped
                        CleanupScanCard {
                            id: stopped
                            anchors.fill: parent
                            model: page.model
                            clock: scanAnimation
                            compact: true
                            showAIReview: page.showAIReview
                            onShowAIReviewToggled: open => page.showAIReview = open
                            card.title: L10n.string("scan.card.resume")
                            card.detail: page.model.hasGroups ? L10n.string("scan.card.saved") : ""
                            card.actionable: true
                            onActivated: page.model.resumeScan()
                            card.identifier: "cleanup.resumeScan"

                            MouseArea {
                                anchors.fill: stopped.card
                                acceptedButtons: Qt.RightButton
                                onClicked: stoppedMenu.popup()
                            }
                            Controls.Menu {
                                id: stoppedMenu
                                Controls.MenuItem {
                                    text: L10n.string("common.rescan")
                                    onTriggered: page.model.runScan(false)
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: CleanupPageModel.Preview
                        CleanupPreviewArea {
                            anchors.fill: parent
                            objectName: "cleanupPreview"
                            model: page.model
                            showAIReview: page.showAIReview
                            onShowAIReviewToggled: open => page.showAIReview = open
                        }
                    }
                    DelegateChoice {
                        roleValue: CleanupPageModel.Rescan
                        CleanupScanCard {
                            anchors.fill: parent
                            model: page.model
                            clock: scanAnimation
                            card.title: L10n.string("scan.card.rescan")
                            card.detail: page.model.rescanDetail
                            card.actionable: true
                            onActivated: page.model.runScan(false)
                            card.identifier: "cleanup.rescan"
                        }
                    }
                    DelegateChoice {
                        roleValue: CleanupPageModel.Cleaning
                        Item {
                            anchors.fill: parent
                            Rectangle {
                                anchors.centerIn: parent
                                // At most 280 points of progress inside the card's padding.
                                width: Math.min(parent.width - 2 * CVTheme.paddingPage,
                                                280 + 2 * CVTheme.paddingSheet)
                                height: progressView.implicitHeight + 2 * CVTheme.paddingSheet
                                radius: CVTheme.radiusCard
                                color: CVTheme.surface
                                CVWorkProgressView {
                                    id: progressView
                                    x: CVTheme.paddingSheet
                                    y: CVTheme.paddingSheet
                                    width: parent.width - 2 * CVTheme.paddingSheet
                                    value: page.model.progress
                                    title: L10n.string("cleanup.cleaning")
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: CleanupPageModel.Done
                        CleanupDoneSummary {
                            anchors.fill: parent
                            objectName: "cleanupDone"
                            model: page.model
                        }
                    }
                    DelegateChoice {
                        roleValue: CleanupPageModel.Failed
                        CleanupScanCard {
                            anchors.fill: parent
                            model: page.model
                            clock: scanAnimation
                            card.title: L10n.string("cleanup.retry")
                            card.detail: page.model.failureMessage
                            card.actionable: true
                            onActivated: page.model.runScan(false)
                            card.identifier: "cleanup.retry"
                        }
                    }
                    // The invitation to scan, in the idle state and any other.
                    DelegateChoice {
                        CleanupScanCard {
                            anchors.fill: parent
                            model: page.model
                            clock: scanAnimation
                            card.title: L10n.string("scan.card.start")
                            card.detail: L10n.string("scan.card.cleanup_detail")
                            card.actionable: true
                            onActivated: page.model.runScan(false)
                            card.identifier: "cleanup.scanPrimary"
                        }
                    }
                }
            }
        }
    }

    // The summary after a Trash run is news for screen readers.
    onContentChanged: {
        if (page.content !== CleanupPageModel.Done || !page.model)
            return
        const done = page.model.doneSummary
        workbench.announce(done.summaryLine !== ""
                           ? L10n.format("a11y.done_summary", [done.title, done.summaryLine])
                           : done.title)
    }

    // Each state that appears (the preview after a scan, the summary, the invitation after Done)
    // takes the focus on its first useful control.
    CVFocusPlacement {
        scope: contentArea.shown
        area: page
    }

    CVSelectionActionBar {
        id: actionBar
        objectName: "cleanupActionBar"
        visible: page.model !== null && page.model.showsActionBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: visible ? implicitHeight : 0
        selectedCount: page.model ? page.model.selectedCount : 0
        selectedBytes: page.model ? page.model.selectedBytesText : ""
        canClean: page.model !== null && page.model.selectedCount > 0 && page.model.canEditSelection
        buttonIdentifier: "cleanup.cleanSelected"
        actionHelp: page.model ? page.model.actionHelp : ""
        onAction: page.model.requestConfirmation()

        // A preparation failure in the danger colour, or the notice that the preview must be
        // rescanned.
        Row {
            objectName: "actionBarStatus"
            readonly property bool failure: page.model !== null && page.model.actionBarStatusIsFailure
            readonly property color colour: failure ? CVTheme.danger : CVTheme.warning
            visible: page.model !== null && page.model.actionBarStatus !== ""
            width: parent.width
            spacing: CVTheme.spacingTight
            CVSymbol {
                id: statusSymbol
                visible: !parent.failure
                symbol: "arrow.clockwise"
                size: CVTheme.fontCaption
                color: parent.colour
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width - (statusSymbol.visible ? statusSymbol.width + parent.spacing : 0)
                wrapMode: Text.Wrap
                text: page.model ? page.model.actionBarStatus : ""
                font.pixelSize: CVTheme.fontSubheadline
                font.weight: CVTheme.weightSubheadline
                color: parent.colour
            }
        }
    }

    // The confirmation sheet, modal over the page.
    Controls.Popup {
        id: sheetPopup
        objectName: "cleanupConfirmPopup"
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Controls.Popup.NoAutoClose
        focus: true
        visible: page.model !== null && page.model.confirmTrash
        background: null

        CleanupConfirmSheet {
            id: sheetContent
            objectName: "cleanupConfirmSheet"
            values: page.model ? page.model.confirmation : null
            model: page.model
            onCancelled: page.model.cancelConfirmation()
            onConfirmed: page.model.confirmCleanup()
        }
    }

    CVSheetFocus {
        popup: sheetPopup
        first: sheetContent.firstFocus
        fallback: page
    }

    Controls.Popup {
        id: quickLookPopup
        objectName: "cleanupQuickLookPopup"
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
        visible: page.model !== null && page.model.quickLookPath !== ""
        onClosed: if (page.model) page.model.closeQuickLook()
        background: null

        CleanupQuickLookPanel {
            values: page.model ? page.model.quickLook : null
            onClosed: page.model.closeQuickLook()
        }
    }

    CVSheetFocus {
        popup: quickLookPopup
        fallback: page
    }
}

// The junk cleanup page: inside the scan workbench it shows what the cleanup service is doing (the
// invitation to scan, the running or stopped scan, the preview, the Trash run, the summary after
// it, a preview that must be rescanned, or a failed scan); under it the action bar while a fresh
// preview has a selection. The page holds view state only; its model goes through the service.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: page

    property CleanupPageModel model
    // Set by the page area to the route it shows the page for.
    property string route
    readonly property string content: model ? model.content : "idle"
    readonly property alias confirmSheet: sheetPopup
    readonly property alias confirmSheetContent: sheetContent

    color: CVTheme.content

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
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive && page.model)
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
        if (Qt.application.state === Qt.ApplicationActive)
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
        journey: page.model ? page.model.journey : ({})
        stages: page.model ? page.model.stageIDs : []

        Loader {
            id: contentLoader
            objectName: "cleanupContent"
            focus: true
            anchors.fill: parent
            sourceComponent: {
                switch (page.content) {
                case "scanning": return scanningState
                case "stopped": return stoppedState
                case "preview": return previewState
                case "rescan": return rescanState
                case "cleaning": return cleaningState
                case "done": return doneState
                case "failed": return failedState
                default: return idleState
                }
            }
        }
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
        actionHelp: page.model && page.model.hasStalePreview ? L10n.string("cleanup.rescan_required")
                                                             : L10n.string("cleanup.review_selected")
        onAction: page.model.requestConfirmation()

        // A preparation failure in the danger colour, or the notice that the preview must be
        // rescanned.
        Row {
            objectName: "actionBarStatus"
            readonly property string failure: page.model ? page.model.preparationFailure : ""
            readonly property string key: failure === "expiredPreview" ? "cleanup.failure.expired"
                                        : failure === "changedTargets" ? "cleanup.failure.changed"
                                        : failure === "noEligibleItems" ? "cleanup.failure.blocked"
                                        : page.model && page.model.hasStalePreview
                                          ? "cleanup.rescan_required" : ""
            readonly property color colour: failure !== "" ? CVTheme.danger : CVTheme.warning
            visible: key !== ""
            width: parent.width
            spacing: 4
            CVSymbol {
                visible: parent.failure === ""
                symbol: "arrow.clockwise"
                size: 10
                color: parent.colour
            }
            Text {
                width: parent.width - (parent.failure === "" ? 14 : 0)
                wrapMode: Text.Wrap
                text: parent.key !== "" ? L10n.string(parent.key) : ""
                font.pixelSize: 11
                color: parent.colour
            }
        }
    }

    Component {
        id: idleState
        Item {
            CVScanActivityCard {
                x: 24
                y: 24
                width: parent.width - 48
                height: Math.min(parent.height - 48, 420)
                kind: "cleanup"
                journey: page.model.journey
                clock: scanAnimation
                title: L10n.string("scan.card.start")
                detail: L10n.string("scan.card.cleanup_detail")
                action: () => page.model.runScan(false)
                identifier: "cleanup.scanPrimary"
            }
        }
    }

    Component {
        id: rescanState
        Item {
            CVScanActivityCard {
                x: 24
                y: 24
                width: parent.width - 48
                height: Math.min(parent.height - 48, 420)
                kind: "cleanup"
                journey: page.model.journey
                clock: scanAnimation
                title: L10n.string("scan.card.rescan")
                detail: page.model.preparationFailure === "changedTargets"
                        ? L10n.string("cleanup.rescan.changed_detail")
                        : L10n.string("cleanup.rescan.expired_detail")
                action: () => page.model.runScan(false)
                identifier: "cleanup.rescan"
            }
        }
    }

    Component {
        id: failedState
        Item {
            CVScanActivityCard {
                x: 24
                y: 24
                width: parent.width - 48
                height: Math.min(parent.height - 48, 420)
                kind: "cleanup"
                journey: page.model.journey
                clock: scanAnimation
                title: L10n.string("cleanup.retry")
                detail: page.model.failureMessage
                action: () => page.model.runScan(false)
                identifier: "cleanup.retry"
            }
        }
    }

    // The scanning and stopped states: the compact card, and under it what was found so far.
    component CardOverPreview: Item {
        id: cardOverPreview
        property alias card: card
        CVScanActivityCard {
            id: card
            x: 24
            y: 24
            width: parent.width - 48
            height: 96
            kind: "cleanup"
            journey: page.model.journey
            clock: scanAnimation
            compact: true
        }
        Loader {
            active: page.model.hasGroups
            anchors.top: card.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            sourceComponent: CleanupPreviewArea { model: page.model }
        }
    }

    Component {
        id: scanningState
        CardOverPreview {
            card.title: page.model.scanHint !== "" ? CVScanSupport.progressText(page.model.scanHint)
                                                   : L10n.string("common.scanning")
            card.stop: () => page.model.cancelScan()
            card.identifier: "cleanup.stopScan"
        }
    }

    Component {
        id: stoppedState
        CardOverPreview {
            card.title: L10n.string("scan.card.resume")
            card.detail: page.model.hasGroups ? L10n.string("scan.card.saved") : ""
            card.action: () => page.model.resumeScan()
            card.identifier: "cleanup.resumeScan"

            MouseArea {
                anchors.fill: parent.card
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

    Component {
        id: previewState
        CleanupPreviewArea {
            objectName: "cleanupPreview"
            model: page.model
        }
    }

    Component {
        id: cleaningState
        Item {
            Rectangle {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 320)
                height: progressView.implicitHeight + 40
                radius: 12
                color: CVTheme.surface
                CVWorkProgressView {
                    id: progressView
                    x: 20
                    y: 20
                    width: parent.width - 40
                    value: page.model.progress
                    title: L10n.string("cleanup.cleaning")
                }
            }
        }
    }

    Component {
        id: doneState
        CleanupDoneSummary {
            objectName: "cleanupDone"
            model: page.model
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
            values: sheetPopup.visible ? page.model.confirmation : ({})
            model: page.model
            onCancelled: page.model.cancelConfirmation()
            onConfirmed: page.model.confirmCleanup()
        }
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
            values: quickLookPopup.visible ? page.model.quickLook : ({})
            onClosed: page.model.closeQuickLook()
        }
    }
}

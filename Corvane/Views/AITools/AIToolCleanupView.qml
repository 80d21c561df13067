// The AI tool cleanup page: inside the scan workbench the start card on a first visit, else the
// running, resume or rescan card when one applies and the preview under it; the selection bar
// while something is selected or being cleaned; and the page's overlays (the confirmation sheet,
// the tool uninstall sheet, the file preview). Leaving the page or hiding the window stops a scan,
// which can be resumed later; opening an overlay does not.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Window
import Corvane

CVContentBackdrop {
    id: page

    property AIToolCleanupPageModel model
    // Set by the page area to the route it shows the page for (an AppNavigator.Route).
    property int route: -1
    readonly property int card: model ? model.card : AIToolCleanupPageModel.StartCard
    // The result of a Trash run, as news for screen readers when it appears.
    readonly property string resultNews: model && model.hasResult ? model.resultTitle : ""
    onResultNewsChanged: {
        if (resultNews !== "")
            workbench.announce(resultNews)
    }
    readonly property alias confirmSheet: confirmPopup
    readonly property alias cliSheet: cliPopup
    readonly property alias quickLookPanel: quickLookPopup
    readonly property alias preview: preview

    CVScanAnimationClock {
        id: scanAnimation
    }

    Component.onDestruction: if (page.model) page.model.pageLeft()

    Connections {
        target: page.Window.window
        enabled: page.model !== null
        function onVisibleChanged() {
            if (!page.Window.window.visible)
                page.model.pageLeft()
        }
    }

    NotificationListener {
        name: "Corvane.RefreshCurrentRoute"
        enabled: page.visible && page.model !== null
        onPosted: page.model.refresh()
    }

    Connections {
        target: L10n
        enabled: page.model !== null
        function onLanguageChanged() { page.model.languageChanged() }
    }

    CVScanWorkbench {
        id: workbench
        objectName: "aitools.workbench"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.visible ? footer.top : parent.bottom
        journey: page.model ? page.model.journey
                            : CVScanSupport.journey(CVScanStatus.Idle, [], "", 0)
        stages: page.model ? page.model.stageIDs : []
        finishedSummary: page.model ? page.model.summaryTitle : ""

        Item {
            anchors.fill: parent

            // The card and preview of each phase (a scan started, finished or stopped) take the
            // focus on their first useful control as they appear.
            CVFocusPlacement {
                area: page
                phase: page.card + "," + (page.model !== null && page.model.showsPreview)
            }

            CVScanActivityCard {
                id: activityCard
                objectName: "aitools.card"
                visible: page.card !== AIToolCleanupPageModel.NoCard
                x: 24
                y: 24
                width: parent.width - 48
                // The compact card's height; a full card takes the whole page.
                height: compact ? 96 : parent.height - 48
                kind: CVScanKind.AITools
                journey: workbench.journey
                clock: scanAnimation
                activeOverride: false
                title: page.model ? page.model.cardTitle : ""
                detail: page.model ? page.model.cardDetail : ""
                compact: page.model ? page.model.cardCompact : false
                identifier: {
                    switch (page.card) {
                    case AIToolCleanupPageModel.StartCard: return "aitools.scanPrimary"
                    case AIToolCleanupPageModel.RunningCard: return "aitools.stop"
                    case AIToolCleanupPageModel.ResumeCard: return "aitools.resume"
                    default: return "aitools.scan"
                    }
                }
                actionable: page.card === AIToolCleanupPageModel.StartCard
                            || page.card === AIToolCleanupPageModel.RescanCard
                            || page.card === AIToolCleanupPageModel.ResumeCard
                stoppable: page.card === AIToolCleanupPageModel.RunningCard
                onActivated: {
                    if (page.card === AIToolCleanupPageModel.ResumeCard)
                        page.model.resumeScan()
                    else
                        page.model.startNewScan()
                }
                onStopRequested: page.model.cancelScan()

                // The resume card offers a fresh scan instead.
                MouseArea {
                    anchors.fill: parent
                    enabled: page.card === AIToolCleanupPageModel.ResumeCard
                    acceptedButtons: Qt.RightButton
                    onClicked: resumeMenu.popup()
                }
                CVSymbolMenu {
                    id: resumeMenu
                    objectName: "aitools.resumeMenu"
                    entries: [{item: "rescan", title: L10n.string("common.rescan"),
                               symbol: "arrow.clockwise"}]
                    onChosen: page.model.startNewScan()
                }
            }

            Flickable {
                id: scroller
                objectName: "aitools.scroll"
                visible: page.model !== null && page.model.showsPreview
                         && page.card !== AIToolCleanupPageModel.StartCard
                anchors.left: parent.left
                anchors.right: parent.right
                y: activityCard.visible ? activityCard.y + activityCard.height + 12 : 0
                height: parent.height - y
                clip: true
                contentWidth: width
                contentHeight: preview.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                Controls.ScrollBar.vertical: Controls.ScrollBar {
                    Accessible.name: L10n.string("cleanup.a11y.results")
                    policy: Controls.ScrollBar.AsNeeded
                }

                // Tab and the focus placement bring every control of the preview into view.
                CVScrollToFocus {
                    flickable: scroller
                }

                AIToolCleanupPreview {
                    id: preview
                    width: scroller.width
                    model: page.model
                    topPadding: activityCard.visible ? 0 : 24
                    onQuickLookRequested: path => page.model.showQuickLook(path)
                }
            }
        }
    }

    CVSelectionActionBar {
        id: footer
        objectName: "aitools.footer"
        visible: page.model !== null && page.model.showsFooter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: visible ? implicitHeight : 0
        selectedCount: page.model ? page.model.selectedCount : 0
        selectedBytes: page.model ? page.model.selectedBytesText : ""
        canClean: page.model !== null && page.model.canClean
        progress: page.model ? page.model.progress : null
        buttonIdentifier: "aitools.trash"
        actionHelp: L10n.string("cleanup.review_selected")
        onAction: page.model.requestConfirmation()
    }

    Controls.Popup {
        id: confirmPopup
        objectName: "aitools.confirmPopup"
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Controls.Popup.NoAutoClose
        focus: true
        visible: page.model !== null && page.model.confirming
        background: null

        AIToolCleanupConfirmSheet {
            objectName: "aitools.confirmSheet"
            model: page.model
            width: Math.min(Math.max(480, implicitWidth), 640, page.width - 16)
            height: Math.min(Math.max(300, implicitHeight), page.height - 16)
        }
    }

    Controls.Popup {
        id: cliPopup
        objectName: "aitools.cliSheet"
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Controls.Popup.NoAutoClose
        focus: true
        visible: page.model !== null && page.model.cliSheet !== null
        background: null
        // The sheet is built only while it shows.
        FocusScope {
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            focus: true
            Repeater {
                model: cliPopup.visible ? 1 : 0
                CliUninstallSheet {
                    model: page.model.cliSheet
                    width: Math.min(implicitWidth, page.width - 16)
                    height: Math.min(implicitHeight, page.height - 16)
                }
            }
        }
    }

    CVSheetFocus {
        popup: confirmPopup
        fallback: page
    }

    CVSheetFocus {
        popup: cliPopup
        fallback: page
    }

    Controls.Popup {
        id: quickLookPopup
        objectName: "aitools.quickLookPopup"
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

// The software page: the header with the list-kind tabs and the toolbar; in the scan workbench the
// scan entry card on first use, else the activity card, the deep-link hint, the inventory error
// and the list of the kind on show. Uninstall requests left in the navigator land here. The page
// holds view state only; its model goes through the software service.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Window
import Corvane

CVContentBackdrop {
    id: page

    property SoftwarePageModel model
    // Set by the page area to the route it shows the page for (an AppNavigator.Route).
    property int route: -1
    readonly property alias appList: appList
    readonly property alias header: header
    readonly property alias appSheet: appSheet
    readonly property alias cliSheet: cliSheet
    readonly property alias picker: picker

    CVScanAnimationClock {
        id: scanAnimation
    }

    Component.onCompleted: if (page.model) page.model.pageOpened()
    Component.onDestruction: if (page.model) page.model.pageClosed()

    // Hiding the window is leaving the page; showing it again is coming back.
    Connections {
        target: page.Window.window
        enabled: page.model !== null
        function onVisibleChanged() {
            if (page.Window.window.visible)
                page.model.windowShown()
            else
                page.model.windowHidden()
        }
    }

    NotificationListener {
        name: "Corvane.RefreshCurrentRoute"
        enabled: page.visible && page.model !== null
        onPosted: page.model.refresh()
    }
    NotificationListener {
        name: "Corvane.FocusSearch"
        enabled: page.visible && page.model !== null
        onPosted: if (page.model.focusSearch()) header.searchField.forceActiveFocus()
    }

    Connections {
        target: L10n
        enabled: page.model !== null
        function onLanguageChanged() { page.model.languageChanged() }
    }

    SoftwareHeader {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        model: page.model
    }

    CVScanWorkbench {
        id: workbench
        objectName: "softwareWorkbench"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        journey: page.model.journey
        stages: page.model.stageIDs

        Item {
            anchors.fill: parent

            CVScanActivityCard {
                id: entryCard
                objectName: "software.scanPrimary"
                visible: page.model.showsEntry
                x: CVTheme.paddingPage
                y: CVTheme.paddingPage
                width: parent.width - 2 * CVTheme.paddingPage
                height: Math.min(parent.height - 2 * CVTheme.paddingPage, 420)
                kind: CVScanKind.Software
                journey: page.model.journey
                clock: scanAnimation
                title: L10n.string("scan.card.start")
                detail: page.model.entryDetail
                actionable: true
                onActivated: page.model.startCurrentScan()
                identifier: "software.scanPrimary"
            }

            // The invitation to scan goes as the scan starts, and the scan's card as it ends: the
            // focus they held moves on (to the search field once the lists show), not to nothing.
            CVFocusPlacement {
                area: page
                first: page.model.showsList ? header.searchField : null
                phase: page.model.showsEntry + "," + page.model.showsScanActivity + ","
                       + page.model.showsList + "," + page.model.listKind
            }

            Column {
                id: above
                visible: !page.model.showsEntry
                width: parent.width

                Item {
                    width: parent.width
                    height: page.model.showsScanActivity ? 96 + 24 + 12 : 0
                    visible: page.model.showsScanActivity
                    CVScanActivityCard {
                        id: activityCard
                        objectName: "software.activity"
                        x: CVTheme.paddingPage
                        y: 24
                        width: parent.width - 2 * CVTheme.paddingPage
                        height: 96
                        kind: CVScanKind.Software
                        journey: page.model.journey
                        clock: scanAnimation
                        title: page.model.activityTitle
                        detail: page.model.activityDetail
                        compact: page.model.activityCompact
                        activeOverride: page.model.isScanning
                        actionable: page.model.activityHasAction
                        stoppable: page.model.isScanning
                        onActivated: page.model.resumeOrRescan()
                        onStopRequested: page.model.stopScan()
                        identifier: page.model.activityIdentifier
                    }
                }
                Text {
                    objectName: "software.hint"
                    visible: page.model.showsHint
                    x: CVTheme.paddingPage
                    width: parent.width - 2 * CVTheme.paddingPage
                    topPadding: CVTheme.spacingTight
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: page.model.unmatchedHint
                    font.pixelSize: CVTheme.fontCaption
                    color: CVTheme.secondary
                }
                Text {
                    objectName: "software.error"
                    visible: page.model.inventoryError !== ""
                    x: CVTheme.paddingPage
                    width: parent.width - 2 * CVTheme.paddingPage
                    topPadding: CVTheme.paddingPage
                    bottomPadding: CVTheme.paddingPage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: page.model.inventoryError
                    font.pixelSize: CVTheme.fontCaption
                    color: CVTheme.danger
                }
            }

            SoftwareAppList {
                id: appList
                objectName: "software.appList"
                pageModel: page.model
                model: page.model.appRows
                anchors.top: above.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }

            SoftwareList {
                id: cliList
                objectName: "software.cliList"
                listKind: SoftwareListChoice.Tools
                pageModel: page.model
                model: page.model.cliRows
                anchors.top: above.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }
    }

    // The deep-link picker: one button per candidate, and cancel.
    CVPopupName {
        popup: picker
        name: L10n.string("software.deep_link.pick_title")
        description: L10n.string("software.deep_link.pick_message")
    }
    Controls.Popup {
        id: picker
        objectName: "software.deepLinkPicker"
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Controls.Popup.CloseOnEscape
        visible: page.model.showDeepLinkPicker
        onClosed: page.model.pickerDismissed()
        background: null

        Rectangle {
            implicitWidth: 400
            implicitHeight: pickerColumn.implicitHeight + 2 * CVTheme.paddingSheet
            radius: CVTheme.radiusSheet
            color: CVTheme.surface
            border.color: CVTheme.border
            border.width: CVTheme.hairline
            Column {
                id: pickerColumn
                x: CVTheme.paddingSheet
                y: CVTheme.paddingSheet
                width: parent.width - 2 * CVTheme.paddingSheet
                spacing: CVTheme.spacingRelaxed
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: L10n.string("software.deep_link.pick_title")
                    font.pixelSize: CVTheme.fontHeadline
                    font.weight: CVTheme.weightHeadline
                    color: CVTheme.label
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: L10n.string("software.deep_link.pick_message")
                    font.pixelSize: CVTheme.fontBody
                    color: CVTheme.secondary
                }
                Repeater {
                    model: page.model.deepLinkLabels
                    delegate: CVButton {
                        id: candidate
                        required property string modelData
                        required property int index
                        objectName: "software.pickCandidate"
                        width: parent.width
                        title: candidate.modelData
                        onClicked: page.model.pickCandidate(candidate.index)
                    }
                }
                CVButton {
                    objectName: "software.pickCancel"
                    anchors.right: parent.right
                    title: L10n.string("common.cancel")
                    onClicked: page.model.cancelPicker()
                }
            }
        }
    }

    // The uninstall sheets, made while the page has a sheet model; each closes through its model,
    // which hands its result to the page. Escape and Return belong to the sheet.
    CVPopupName {
        popup: appSheet
        name: page.model && page.model.appSheet ? page.model.appSheet.title : ""
    }
    Controls.Popup {
        id: appSheet
        objectName: "software.appSheet"
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Controls.Popup.NoAutoClose
        focus: true
        visible: page.model !== null && page.model.appSheet !== null
        background: null
        contentWidth: appSheetContent.count > 0 ? appSheetContent.itemAt(0).width : 0
        contentHeight: appSheetContent.count > 0 ? appSheetContent.itemAt(0).height : 0
        Repeater {
            id: appSheetContent
            model: appSheet.visible ? 1 : 0
            UninstallSheet {
                model: page.model.appSheet
                width: Math.min(implicitWidth, page.width - 16)
                height: Math.min(implicitHeight, page.height - 16)
            }
        }
    }
    CVPopupName {
        popup: cliSheet
        name: page.model && page.model.cliSheet ? page.model.cliSheet.title : ""
    }
    Controls.Popup {
        id: cliSheet
        objectName: "software.cliSheet"
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Controls.Popup.NoAutoClose
        focus: true
        visible: page.model !== null && page.model.cliSheet !== null
        background: null
        contentWidth: cliSheetContent.count > 0 ? cliSheetContent.itemAt(0).width : 0
        contentHeight: cliSheetContent.count > 0 ? cliSheetContent.itemAt(0).height : 0
        Repeater {
            id: cliSheetContent
            model: cliSheet.visible ? 1 : 0
            CliUninstallSheet {
                model: page.model.cliSheet
                width: Math.min(implicitWidth, page.width - 16)
                height: Math.min(implicitHeight, page.height - 16)
            }
        }
    }
}

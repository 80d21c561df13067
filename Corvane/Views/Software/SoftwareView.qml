// The software page: the header with the list-kind tabs and the toolbar; in the scan workbench the
// scan entry card on first use, else the activity card, the deep-link hint, the inventory error
// and the list of the kind on show. Uninstall requests left in the navigator land here. The page
// holds view state only; its model goes through the software service.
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
                action: () => page.model.startCurrentScan()
                identifier: "software.scanPrimary"
            }

            // The invitation to scan goes as the scan starts, and the scan's card as it ends: the
            // focus they held moves on (to the search field once the lists show), not to nothing.
            CVFocusPlacement {
                area: page
                first: page.model.showsList ? header.searchField : null
                phase: [page.model.showsEntry, page.model.showsScanActivity, page.model.showsList,
                        page.model.listKind].join()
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
                        action: page.model.activityHasAction ? () => page.model.resumeOrRescan() : null
                        stop: page.model.isScanning ? () => page.model.stopScan() : null
                        identifier: page.model.activityIdentifier
                    }
                }
                Text {
                    objectName: "software.hint"
                    visible: page.model.showsHint
                    x: CVTheme.paddingPage
                    width: parent.width - 2 * CVTheme.paddingPage
                    topPadding: 4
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

            ListView {
                id: appList
                objectName: "software.appList"
                visible: !page.model.showsEntry && page.model.showsList && page.model.listKind === 0
                enabled: !page.model.listDisabled
                anchors.top: above.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                clip: true
                leftMargin: CVTheme.paddingPage
                rightMargin: CVTheme.paddingPage
                topMargin: 8
                bottomMargin: 16
                reuseItems: false
                model: page.model.appRows
                Controls.ScrollBar.vertical: Controls.ScrollBar {
                    Accessible.name: L10n.string("software.tab.apps")
                    policy: Controls.ScrollBar.AsNeeded
                }
                Keys.onUpPressed: event => { event.accepted = appNavigation.move(-1) }
                Keys.onDownPressed: event => { event.accepted = appNavigation.move(1) }
                CVListNavigation {
                    id: appNavigation
                    list: appList
                }

                // A list showing its top keeps showing it when the review or the preview actions
                // above the rows appear or grow; the view otherwise keeps its offset and pushes
                // them out above the first row.
                property bool showsTop: true
                function keepTop() {
                    if (appList.headerItem)
                        appList.showsTop = appList.contentY <= appList.headerItem.y - appList.topMargin + 1
                }
                onContentYChanged: appList.keepTop()

                header: Column {
                    width: appList.width - appList.leftMargin - appList.rightMargin
                    onYChanged: {
                        if (appList.showsTop)
                            appList.contentY = y - appList.topMargin
                    }
                    spacing: 12
                    bottomPadding: visible && height > 0 ? 12 : 0
                    Text {
                        objectName: "software.aiError"
                        visible: page.model.aiError !== ""
                        x: 2
                        width: parent.width - 4
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: page.model.aiError
                        font.pixelSize: 11
                        color: CVTheme.warning
                    }
                    Column {
                        visible: page.model.aiNarrative !== ""
                        width: parent.width
                        spacing: 6
                        CVDisclosureButton {
                            objectName: "software.aiReview"
                            width: parent.width
                            implicitHeight: 24
                            title: L10n.string("common.ai_review")
                            expanded: page.model.showAIReview
                            onToggled: open => page.model.showAIReview = open
                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                CVSymbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbol: page.model.showAIReview ? "chevron.down" : "chevron.right"
                                    size: 10
                                    color: CVTheme.tertiary
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: L10n.string("common.ai_review")
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                    color: CVTheme.label
                                }
                            }
                        }
                        CVAIResultCard {
                            visible: page.model.showAIReview
                            width: parent.width
                            text: page.model.aiNarrative
                        }
                    }
                    SoftwarePreviewActions {
                        objectName: "software.previewActions"
                        visible: page.model.previewActions.length > 0
                        width: parent.width
                        topPadding: 2
                        bottomPadding: 2
                        actions: page.model.previewActions
                        onTapped: path => page.model.openPreview(path)
                    }
                }

                // A row that takes the keyboard scrolls into view.
                delegate: FocusScope {
                    id: appDelegate
                    onActiveFocusChanged: if (activeFocus) appList.positionViewAtIndex(index, ListView.Contain)
                    required property string rowID
                    required property string kind
                    required property var values
                    width: appList.width - appList.leftMargin - appList.rightMargin
                    height: loader.item ? loader.item.implicitHeight + spaceAbove : 0
                    readonly property real spaceAbove: (kind === "tier" || kind === "unmeasured")
                                                       && index > 0 ? 12 : (kind === "app" && values.first ? 6 : 0)
                    required property int index
                    Loader {
                        id: loader
                        y: appDelegate.spaceAbove
                        width: parent.width
                        sourceComponent: appDelegate.kind === "app" ? appRow
                                         : appDelegate.kind === "empty" ? emptyRow : sectionHeader
                    }
                    Component {
                        id: appRow
                        SoftwareAppRow {
                            values: appDelegate.values
                            model: page.model
                            first: appDelegate.values.first
                            last: !appDelegate.values.separator
                        }
                    }
                    Component {
                        id: sectionHeader
                        SoftwareSectionHeader {
                            values: appDelegate.values
                            onToggle: appDelegate.kind === "tier" ? page.model.toggleTier(appDelegate.values.tier)
                                                                  : page.model.toggleUnmeasured()
                        }
                    }
                    Component {
                        id: emptyRow
                        SoftwareEmptyRow {
                            text: appDelegate.values.text
                        }
                    }
                }

                // A focus request scrolls its row to the middle once the rows exist.
                function scrollToTarget() {
                    const target = page.model.scrollTargetAppID
                    if (target === "")
                        return
                    Qt.callLater(() => {
                        const index = page.model.appRows.indexOf(target)
                        if (index >= 0) {
                            appList.forceLayout()
                            appList.positionViewAtIndex(index, ListView.Center)
                        }
                        page.model.clearScrollTarget()
                    })
                }
                Component.onCompleted: scrollToTarget()
                Connections {
                    target: page.model
                    function onChanged() {
                        if (page.model.scrollTargetAppID !== "")
                            appList.scrollToTarget()
                    }
                }
            }

            ListView {
                id: cliList
                objectName: "software.cliList"
                visible: !page.model.showsEntry && page.model.showsList && page.model.listKind === 1
                enabled: !page.model.listDisabled
                anchors.top: above.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                clip: true
                leftMargin: CVTheme.paddingPage
                rightMargin: CVTheme.paddingPage
                topMargin: 8
                bottomMargin: 16
                model: page.model.cliRows
                Controls.ScrollBar.vertical: Controls.ScrollBar {
                    Accessible.name: L10n.string("software.tab.cli")
                    policy: Controls.ScrollBar.AsNeeded
                }
                Keys.onUpPressed: event => { event.accepted = cliNavigation.move(-1) }
                Keys.onDownPressed: event => { event.accepted = cliNavigation.move(1) }
                CVListNavigation {
                    id: cliNavigation
                    list: cliList
                }
                delegate: Loader {
                    id: cliDelegate
                    required property string kind
                    required property var values
                    required property int index
                    // A Loader is a focus scope: a row that takes the keyboard scrolls into view.
                    onActiveFocusChanged: if (activeFocus) cliList.positionViewAtIndex(index, ListView.Contain)
                    width: cliList.width - cliList.leftMargin - cliList.rightMargin
                    sourceComponent: kind === "tool" ? toolRow : emptyTools
                    Component {
                        id: toolRow
                        SoftwareToolRow {
                            values: cliDelegate.values
                            model: page.model
                        }
                    }
                    Component {
                        id: emptyTools
                        SoftwareEmptyRow {
                            text: cliDelegate.values.text
                        }
                    }
                }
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
            border.width: 0.5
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
                        required property string modelData
                        required property int index
                        objectName: "software.pickCandidate"
                        width: pickerColumn.width
                        title: modelData
                        onClicked: page.model.pickCandidate(index)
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

    // The uninstall sheets, while the page has a sheet model; each closes through its model, which
    // hands its result to the page. Escape and Return belong to the sheet.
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
        Loader {
            active: appSheet.visible
            focus: true
            sourceComponent: UninstallSheet {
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
        Loader {
            active: cliSheet.visible
            focus: true
            sourceComponent: CliUninstallSheet {
                model: page.model.cliSheet
                width: Math.min(implicitWidth, page.width - 16)
                height: Math.min(implicitHeight, page.height - 16)
            }
        }
    }
}

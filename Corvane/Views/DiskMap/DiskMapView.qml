// The disk map page: the volume header with the scope switcher and the volume bar, the scan card,
// the toolbar (trail or summary, mode picker, rescan, about), and the map or the list of the
// current folder with the floating detail strip over it. Built afresh on every visit; its model
// and the disk map model behind it live on, so the map survives leaving the route.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVContentBackdrop {
    id: page

    property DiskMapPageModel model
    // Set by the page area to the route it shows the page for (an AppNavigator.Route).
    property int route: -1
    readonly property bool listMode: model && model.mode === DiskMapMode.List

    focus: true

    CVScanAnimationClock {
        id: scanAnimation
    }

    Component.onCompleted: if (page.model) page.model.setPageShown(true)
    Component.onDestruction: if (page.model) page.model.setPageShown(false)

    Connections {
        target: Application
        function onActiveChanged() {
            if (Application.active && page.model)
                page.model.refreshEnvironment()
        }
    }

    // The model's texts are built in the interface language.
    Connections {
        target: L10n
        enabled: page.model !== null
        function onLanguageChanged() { page.model.languageChanged() }
    }

    NotificationListener {
        name: "Corvane.RefreshCurrentRoute"
        enabled: page.visible
        onPosted: page.model.refresh()
    }

    Keys.onSpacePressed: event => { event.accepted = page.model.previewCurrent() }

    // A scan that ends while the keyboard is on its card, or nowhere, hands the keyboard to the
    // map (or the list) it drew.
    readonly property bool scanning: model ? model.isScanning : false
    onScanningChanged: if (!scanning) CVLater.call(page.focusResult)
    function focusResult() {
        const focused = page.Window.activeFocusItem
        let onCard = false
        for (let node = focused; node; node = node.parent)
            onCard = onCard || node === card
        if (focused && focused !== page && !onCard && focused.visible)
            return
        if (!page.model || !page.model.hasCurrent)
            return
        if (page.listMode)
            diskList.focusFirstRow()
        else if (treemapView.visible)
            treemapView.focusTabStop(true)
    }
    Shortcut {
        sequence: "Ctrl+O"
        enabled: page.visible
        onActivated: page.model.chooseFolder()
    }
    Shortcut {
        sequence: "Ctrl+Up"
        enabled: page.visible && !page.model.isForegroundScan
        onActivated: page.model.goUp()
    }

    CVPageBar {
        id: pageBar
        width: parent.width
        anchors.top: parent.top

        Column {
            width: parent.width
            spacing: 7 // between the header rows; no spacing token is 7

            DiskMapHeaderRow {
                width: parent.width
                model: page.model
            }
            DiskMapVolumeBar {
                width: parent.width
                header: page.model.header
            }
        }
    }

    Item {
        id: body
        anchors.top: pageBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        CVScanActivityCard {
            id: card
            readonly property diskMapCard values: page.model.card
            visible: values.shown
            x: 24
            y: page.model.hasCurrent ? 8 : 24
            width: parent.width - 48
            height: !visible ? 0 : values.compact ? 96 : Math.min(body.height - 48, 420)
            kind: CVScanKind.Disk
            journey: page.model.journey
            clock: scanAnimation
            compact: values.compact
            title: values.title
            detail: values.detail
            activeOverride: page.model.isScanning
            identifier: values.identifier
            actionable: values.startsScan
            stoppable: values.stops
            onActivated: page.model.startScan()
            onStopRequested: page.model.stop()
        }

        DiskMapToolbar {
            id: toolbar
            visible: page.model.hasCurrent
            anchors.top: card.visible ? card.bottom : parent.top
            anchors.topMargin: card.visible ? 12 : 0
            x: 24
            width: parent.width - 48
            model: page.model
        }

        Item {
            id: canvas
            visible: page.model.hasCurrent
            anchors.top: toolbar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right

            DiskTreemapView {
                id: treemapView
                visible: !page.listMode && page.model.hasEntries
                anchors.fill: parent
                anchors.leftMargin: CVTheme.paddingPage
                anchors.rightMargin: CVTheme.paddingPage
                anchors.bottomMargin: CVTheme.spacingRelaxed
                model: page.model
            }

            Column {
                objectName: "diskmap.noArea"
                visible: !page.listMode && !page.model.hasEntries
                anchors.centerIn: parent
                spacing: CVTheme.spacingMedium
                width: Math.min(parent.width - 48, 420)
                CVSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "square.dashed"
                    size: 28
                    color: CVTheme.secondary
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: page.model.canvasMessage.title
                    color: CVTheme.label
                    font.pixelSize: CVTheme.fontBody
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: page.model.canvasMessage.explanation
                    color: CVTheme.secondary
                    font.pixelSize: CVTheme.fontCallout
                }
                CVButton {
                    visible: page.model.canvasMessage.offersList
                    anchors.horizontalCenter: parent.horizontalCenter
                    title: L10n.string("diskmap.list_mode")
                    onClicked: page.model.mode = DiskMapMode.List
                }
            }

            DiskMapList {
                id: diskList
                objectName: "diskmap.list"
                visible: page.listMode
                anchors.fill: parent
                anchors.leftMargin: CVTheme.paddingPage
                anchors.rightMargin: CVTheme.paddingPage
                anchors.bottomMargin: CVTheme.spacingRelaxed
                model: page.model
            }

            DiskMapDetailStrip {
                values: page.model.hud
                visible: values.shown
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: CVTheme.reduceMotion ? 0 : 150 } }
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: CVTheme.spacingLoose
                width: implicitWidth
                maximumWidth: parent.width - 48
                model: page.model
            }
        }
    }

    CVPopupName {
        popup: quickLook
        name: page.model?.quickLook?.name ?? ""
    }
    Controls.Popup {
        id: quickLook
        objectName: "diskmap.quickLook"
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
        // Escape reaches only a popup that has the keyboard; closing gives it back.
        focus: true
        visible: page.model !== null && page.model.quickLookPath !== ""
        property Item returnFocus: null
        onAboutToShow: returnFocus = page.Window.activeFocusItem
        // Closed by the user; a close that follows the model needs no word back.
        onClosed: {
            if (page.model && page.model.quickLookPath !== "")
                page.model.closeQuickLook()
            if (returnFocus)
                returnFocus.forceActiveFocus(Qt.PopupFocusReason)
        }
        background: null

        CleanupQuickLookPanel {
            values: page.model ? page.model.quickLook : null
            onClosed: page.model.closeQuickLook()
        }
    }
}

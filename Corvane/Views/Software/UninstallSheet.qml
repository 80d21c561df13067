// The application uninstall sheet, 640 by 560 inside the main window: the header in every phase,
// then the residual search, the preview with its selection, the run and the outcome. Escape closes
// (not while a run is in progress) and Return starts the confirmation or, when done, closes with
// the result. Each phase puts the keyboard on its way forward: Close while loading, the primary
// button (else Cancel) in the preview, the sheet itself while working, Done with the outcome.
// Everything it shows comes from its model.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVSheet {
    id: sheet

    property UninstallSheetModel model: null

    title: model ? model.title : ""
    phase: model ? model.phase : UninstallSheetModel.Loading
    phaseFocus: sheet.phase === UninstallSheetModel.Preview
                ? (primaryButton.enabled ? primaryButton : cancelButton)
                : sheet.phase === UninstallSheetModel.Done ? doneButton
                : closeButton.enabled ? closeButton : sheet
    focusHeld: !model || model.confirm || model.confirmForceQuit
    // Return is the sheet's own in every phase, even where it does nothing.
    hasDefault: true
    implicitWidth: 640
    implicitHeight: 560
    clip: true

    Component.onCompleted: if (sheet.model) sheet.model.start()
    Connections {
        target: Application
        function onActiveChanged() {
            if (Application.active && sheet.model)
                sheet.model.refresh()
        }
    }

    Connections {
        target: L10n
        function onLanguageChanged() { if (sheet.model) sheet.model.retranslate() }
    }
    onCancelled: if (model && !model.isWorking) model.close()
    onAccepted: {
        if (!model)
            return
        if (model.phase === UninstallSheetModel.Preview && model.canConfirm)
            model.requestConfirm()
        else if (model.phase === UninstallSheetModel.Done)
            model.finish()
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: CVTheme.separator
    }

    component Busy: Controls.BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 28
        height: 28
        running: visible
    }

    component Label: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: CVTheme.secondary
        font.pixelSize: CVTheme.fontCallout
    }

    // Header.
    Item {
        id: header
        width: parent.width
        height: 72
        Rectangle {
            id: iconFrame
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: CVTheme.radiusField
            color: CVTheme.surfaceInset
            clip: true
            Image {
                objectName: "sheetIcon"
                anchors.fill: parent
                sourceSize.width: 80
                sourceSize.height: 80
                smooth: true
                source: sheet.model ? sheet.model.iconSource : ""
            }
        }
        Column {
            anchors.left: iconFrame.right
            anchors.leftMargin: CVTheme.spacingRelaxed
            anchors.right: closeButton.left
            anchors.rightMargin: CVTheme.spacingRelaxed
            anchors.verticalCenter: parent.verticalCenter
            spacing: CVTheme.spacingHairline
            Text {
                objectName: "sheetTitle"
                width: parent.width
                text: sheet.model ? sheet.model.title : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontSheetTitle
                font.weight: Font.DemiBold
                color: CVTheme.label
            }
            Text {
                width: parent.width
                text: sheet.model ? sheet.model.bundleIdentifier : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontSubheadline
                font.family: "monospace"
                color: CVTheme.secondary
            }
            Text {
                objectName: "sheetPath"
                width: parent.width
                text: sheet.model ? sheet.model.appPath : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: CVTheme.fontCaption
                color: CVTheme.tertiary
            }
        }
        CVButton {
            id: closeButton
            objectName: "uninstall.close"
            anchors.right: parent.right
            anchors.rightMargin: CVTheme.spacingLoose
            anchors.verticalCenter: parent.verticalCenter
            title: L10n.string("uninstall.close")
            enabled: sheet.model !== null && !sheet.model.isWorking
            onClicked: sheet.model.close()
        }
    }
    Divider {
        id: headerDivider
        anchors.top: header.bottom
    }

    // How the application itself leaves: its package manager, Flatpak, Snap or the Trash.
    Column {
        id: routeBand
        objectName: "uninstall.route"
        anchors.top: headerDivider.bottom
        x: 16
        width: parent.width - 32
        topPadding: visible ? 8 : 0
        bottomPadding: visible ? 8 : 0
        spacing: CVTheme.spacingTight
        visible: sheet.model !== null && sheet.model.routeTitle !== ""
        height: visible ? implicitHeight : 0
        Text {
            objectName: "uninstall.routeTitle"
            width: parent.width
            text: sheet.model ? sheet.model.routeTitle : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCallout
            font.weight: Font.Medium
            color: CVTheme.label
        }
        Label {
            objectName: "uninstall.routeDetail"
            width: parent.width
            textFormat: Text.PlainText
            visible: text !== ""
            text: sheet.model ? sheet.model.routeDetail : ""
        }
        Row {
            visible: sheet.model !== null && sheet.model.routeCommand !== ""
            spacing: CVTheme.spacingStandard
            Text {
                objectName: "uninstall.routeCommand"
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.model ? sheet.model.routeCommand : ""
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCallout
                font.family: "monospace"
                color: CVTheme.label
            }
            CVButton {
                objectName: "uninstall.copyCommand"
                anchors.verticalCenter: parent.verticalCenter
                title: L10n.string("uninstall.route.copy")
                onClicked: sheet.model.copyRouteCommand()
            }
        }
    }

    Item {
        id: body
        anchors.top: routeBand.bottom
        anchors.bottom: bar.top
        width: parent.width
        clip: true

        // Loading.
        Column {
            objectName: "loadingView"
            visible: sheet.phase === UninstallSheetModel.Loading
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: CVTheme.spacingRelaxed
            Busy {}
            Label {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.string("uninstall.loading")
                color: CVTheme.label
                font.pixelSize: CVTheme.fontBody
            }
            Label {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: sheet.model ? sheet.model.appName : ""
            }
            Label {
                objectName: "systemLoadingNote"
                textFormat: Text.PlainText
                visible: sheet.model !== null && !sheet.model.canTrashAppBundle
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: sheet.model ? sheet.model.systemLoadingNote : ""
                font.pixelSize: CVTheme.fontSubheadline
            }
        }

        UninstallSheetPreview {
            objectName: "previewView"
            visible: sheet.phase === UninstallSheetModel.Preview
            anchors.fill: parent
            model: sheet.model
        }

        // Working.
        Column {
            objectName: "workingView"
            visible: sheet.phase === UninstallSheetModel.Working
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: CVTheme.spacingRelaxed
            Busy {}
            Label {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: sheet.model ? sheet.model.workingTitle : ""
                color: CVTheme.label
                font.pixelSize: CVTheme.fontBody
            }
            Label {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: sheet.model ? sheet.model.workingHint : ""
            }
        }

        UninstallSheetDone {
            objectName: "doneView"
            visible: sheet.phase === UninstallSheetModel.Done
            anchors.fill: parent
            model: sheet.model
        }
    }

    // Footer (preview) and done bar.
    Column {
        id: bar
        anchors.bottom: parent.bottom
        width: parent.width
        visible: sheet.phase === UninstallSheetModel.Preview || sheet.phase === UninstallSheetModel.Done
        height: visible ? implicitHeight : 0
        Divider {}
        Item {
            width: parent.width
            height: 60
            CVButton {
                objectName: "uninstall.showFinder"
                visible: sheet.phase === UninstallSheetModel.Preview
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                title: L10n.string("uninstall.show_finder")
                onClicked: sheet.model.revealApp()
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: CVTheme.spacingLoose
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingStandard
                CVButton {
                    id: cancelButton
                    objectName: "uninstall.cancel"
                    visible: sheet.phase === UninstallSheetModel.Preview
                    title: L10n.string("uninstall.cancel")
                    onClicked: sheet.model.cancel()
                }
                CVButton {
                    id: primaryButton
                    objectName: "uninstall.primary"
                    visible: sheet.phase === UninstallSheetModel.Preview
                    kind: CVButton.Prominent
                    title: sheet.model ? sheet.model.primaryTitle : ""
                    Accessible.name: sheet.model ? sheet.model.primaryAccessibleName : ""
                    Accessible.description: sheet.model ? sheet.model.selectedLine : ""
                    enabled: sheet.model !== null && sheet.model.canConfirm
                    onClicked: sheet.model.requestConfirm()
                }
                CVButton {
                    id: doneButton
                    objectName: "uninstall.done"
                    visible: sheet.phase === UninstallSheetModel.Done
                    kind: CVButton.Prominent
                    title: L10n.string("common.done")
                    onClicked: sheet.model.finish()
                }
            }
        }
    }

    UninstallConfirmDialog {
        objectName: "confirmDialog"
        visible: sheet.model !== null && sheet.model.confirm
        title: sheet.model ? sheet.model.confirmTitle : ""
        message: sheet.model ? sheet.model.confirmMessage : ""
        actionTitle: sheet.model ? sheet.model.confirmAction : ""
        actionName: sheet.model ? sheet.model.confirmAccessibleName : ""
        onAccepted: { sheet.model.confirmMove(); sheet.forceActiveFocus(); sheet.focusPhase() }
        onRejected: { sheet.model.dismissDialogs(); sheet.focusPhase() }
    }
    UninstallConfirmDialog {
        objectName: "forceQuitDialog"
        visible: sheet.model !== null && sheet.model.confirmForceQuit
        title: sheet.model ? sheet.model.forceQuitTitle : ""
        message: sheet.model ? sheet.model.forceQuitMessage : ""
        actionTitle: L10n.string("uninstall.force_quit_action")
        onAccepted: { sheet.model.confirmForceQuitAction(); sheet.forceActiveFocus(); sheet.focusPhase() }
        onRejected: { sheet.model.dismissDialogs(); sheet.focusPhase() }
    }
}

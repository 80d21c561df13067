// The command-line tool uninstall sheet, 640 by 560 inside the main window: the header, the
// options (background services, the program with its command, data folders) with the footer, the
// progress while it runs, and the outcome with its failures. Each phase shows one way out: Cancel
// beside Uninstall, Close in the header while the removal runs, Done (Return) with the outcome;
// Escape closes in every phase. Each phase puts the keyboard on its way forward: Uninstall (else
// Cancel), Close while it runs, Done with the outcome. Everything it shows comes from its model.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVSheet {
    id: sheet

    property CliUninstallSheetModel model: null
    // What a folder row whose entry just went shows until the repeater drops it.
    property cliUninstallDataRow blankDataRow

    function dataRowAt(index) {
        const rows = sheet.model ? sheet.model.dataRows : []
        return index < rows.length ? rows[index] : sheet.blankDataRow
    }

    title: model ? model.title : ""
    phase: model ? model.phase : CliUninstallSheetModel.Preview
    phaseFocus: sheet.phase === CliUninstallSheetModel.Preview
                ? (uninstallButton.enabled ? uninstallButton : cancelButton)
                : sheet.phase === CliUninstallSheetModel.Done ? doneButton : closeButton
    focusHeld: !model || model.confirm
    // Return is the sheet's own in every phase, even where it does nothing.
    hasDefault: true
    implicitWidth: 640
    implicitHeight: 560
    clip: true

    Component.onCompleted: if (sheet.model) sheet.model.shown()
    Connections {
        target: L10n
        function onLanguageChanged() { if (sheet.model) sheet.model.retranslate() }
    }
    onCancelled: if (model) model.close()
    onAccepted: {
        if (!model)
            return
        if (model.phase === CliUninstallSheetModel.Preview && model.canUninstall)
            model.requestConfirm()
        else if (model.phase === CliUninstallSheetModel.Done)
            model.finish()
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: CVTheme.separator
    }

    component SectionCard: Column {
        id: section
        property string title
        default property alias content: inner.data
        width: parent ? parent.width : 0
        spacing: CVTheme.spacingStandard
        Text {
            text: section.title
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCallout
            font.weight: Font.DemiBold
            color: CVTheme.secondary
        }
        CVCard {
            width: parent.width
            padding: CVTheme.spacingRelaxed
            Column {
                id: inner
                width: parent.width
                spacing: CVTheme.spacingStandard
            }
        }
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
            color: CVTheme.surface
            CVSymbol {
                anchors.centerIn: parent
                symbol: "terminal"
                size: 20
                color: CVTheme.accent
            }
        }
        Column {
            anchors.left: iconFrame.right
            anchors.leftMargin: CVTheme.spacingRelaxed
            anchors.right: closeButton.visible ? closeButton.left : parent.right
            anchors.rightMargin: closeButton.visible ? 12 : 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: CVTheme.spacingHairline
            Text {
                objectName: "cliTitle"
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
                text: sheet.model ? sheet.model.sourceLine : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontSubheadline
                font.family: "monospace"
                color: CVTheme.secondary
            }
            Text {
                visible: text !== ""
                width: parent.width
                text: sheet.model ? sheet.model.detail : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: CVTheme.fontCaption
                color: CVTheme.tertiary
            }
        }
        CVButton {
            id: closeButton
            objectName: "cliUninstall.close"
            // The footer's Cancel and Done are the way out of the other phases.
            visible: sheet.phase === CliUninstallSheetModel.Working
            anchors.right: parent.right
            anchors.rightMargin: CVTheme.spacingLoose
            anchors.verticalCenter: parent.verticalCenter
            title: L10n.string("common.close")
            onClicked: sheet.model.close()
        }
    }
    Divider {
        id: headerDivider
        anchors.top: header.bottom
    }

    Item {
        id: body
        anchors.top: headerDivider.bottom
        anchors.bottom: bar.top
        width: parent.width

        Flickable {
            id: previewScroll
            objectName: "cliPreview"
            visible: sheet.phase === CliUninstallSheetModel.Preview
            anchors.fill: parent
            contentHeight: previewColumn.implicitHeight
            clip: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {
                policy: previewScroll.contentHeight > previewScroll.height
                        ? Controls.ScrollBar.AlwaysOn : Controls.ScrollBar.AlwaysOff
            }
            Column {
                id: previewColumn
                x: 16
                width: previewScroll.width - 32
                spacing: CVTheme.spacingAmple
                topPadding: CVTheme.spacingLoose
                bottomPadding: CVTheme.spacingLoose

                Rectangle {
                    objectName: "cliBanner"
                    visible: sheet.model !== null && (sheet.model.isProtected || sheet.model.isHermesSensitive)
                    width: parent.width
                    height: visible ? bannerText.implicitHeight + 24 : 0
                    radius: CVTheme.radiusField
                    color: Qt.rgba(CVTheme.warning.r, CVTheme.warning.g, CVTheme.warning.b, 0.12)
                    Text {
                        id: bannerText
                        x: 12
                        y: 12
                        width: parent.width - 24
                        text: !sheet.model ? ""
                              : sheet.model.isProtected ? L10n.string("cli.uninstall.protected_body")
                              : L10n.string("cli.uninstall.hermes_warn")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: sheet.model && sheet.model.isProtected ? CVTheme.fontBody : CVTheme.fontCallout
                        font.weight: sheet.model && sheet.model.isProtected ? Font.Normal : Font.Medium
                        color: CVTheme.warning
                    }
                }
                Row {
                    anchors.right: parent.right
                    spacing: CVTheme.spacingMedium
                    CVButton {
                        objectName: "cliUninstall.selectAll"
                        title: L10n.string("common.select_all")
                        help: L10n.string("cli.uninstall.select_all_help")
                        enabled: sheet.model !== null && sheet.model.canSelectAll
                        onClicked: sheet.model.selectAllOptions()
                    }
                    CVButton {
                        objectName: "cliUninstall.deselectAll"
                        title: L10n.string("common.deselect_all")
                        enabled: sheet.model !== null && sheet.model.canDeselectAll
                        onClicked: sheet.model.deselectAll()
                    }
                }
                SectionCard {
                    visible: sheet.model !== null && sheet.model.hasAgents
                    title: L10n.string("cli.uninstall.section_agents")
                    CVCheckbox {
                        id: agentsBox
                        objectName: "cliUninstall.stopAgents"
                        width: parent.width
                        title: L10n.string("cli.uninstall.stop_agents")
                        enabled: sheet.model !== null && !sheet.model.isProtected
                        isOn: sheet.model !== null && sheet.model.stopAgents
                        onToggled: on => sheet.model.stopAgents = on
                        Column {
                            width: agentsBox.width - 36
                            spacing: CVTheme.spacingHairline
                            Text {
                                text: agentsBox.title
                                textFormat: Text.PlainText
                                font.pixelSize: CVTheme.fontBody
                                font.weight: Font.Medium
                                color: CVTheme.label
                            }
                            Text {
                                width: parent.width
                                text: sheet.model ? sheet.model.agentLabels : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: CVTheme.fontSubheadline
                                font.family: "monospace"
                                color: CVTheme.secondary
                            }
                        }
                    }
                }
                SectionCard {
                    visible: sheet.model !== null && sheet.model.hasProgram
                    title: L10n.string("cli.uninstall.section_program")
                    CVCheckbox {
                        id: programBox
                        objectName: "cliUninstall.program"
                        width: parent.width
                        title: sheet.model ? sheet.model.programRow : ""
                        enabled: sheet.model !== null && !sheet.model.isProtected
                        isOn: sheet.model !== null && sheet.model.uninstallProgram
                        onToggled: on => sheet.model.uninstallProgram = on
                        Column {
                            width: programBox.width - 36
                            spacing: CVTheme.spacingHairline
                            Text {
                                text: programBox.title
                                textFormat: Text.PlainText
                                font.pixelSize: CVTheme.fontBody
                                font.weight: Font.Medium
                                color: CVTheme.label
                            }
                            Text {
                                text: sheet.model ? sheet.model.programSize : ""
                                textFormat: Text.PlainText
                                font.pixelSize: CVTheme.fontSubheadline
                                color: CVTheme.secondary
                            }
                            Text {
                                objectName: "cliCommandPreview"
                                width: parent.width
                                text: sheet.model ? sheet.model.commandPreview : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAnywhere
                                font.pixelSize: CVTheme.fontCaption
                                font.family: "monospace"
                                color: CVTheme.tertiary
                                CVCopyPathMenu {
                                    path: parent.text
                                    activeFocusOnTab: false
                                }
                            }
                        }
                    }
                }
                SectionCard {
                    visible: sheet.model !== null && sheet.model.dataRows.length > 0
                    title: L10n.string("cli.uninstall.section_data")
                    Text {
                        width: parent.width
                        bottomPadding: CVTheme.spacingTight
                        text: L10n.string("cli.uninstall.data_hint")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: CVTheme.fontSubheadline
                        color: CVTheme.secondary
                    }
                    // By count, so a row's own checkbox never destroys the row it is toggling.
                    Repeater {
                        model: sheet.model ? sheet.model.dataRows.length : 0
                        Item {
                            id: dataRow
                            required property int index
                            readonly property cliUninstallDataRow row: sheet.dataRowAt(index)
                            width: parent.width
                            height: dataBox.height + 4
                            CVRowHover { cornerRadius: CVTheme.radiusSmall }
                            CVCheckbox {
                                id: dataBox
                                objectName: "cliUninstall.data." + dataRow.row.path
                                x: 4
                                y: 2
                                width: parent.width - 8
                                title: dataRow.row.path
                                enabled: sheet.model !== null && !sheet.model.isProtected
                                isOn: dataRow.row.checked
                                onToggled: on => sheet.model.setDataSelected(dataRow.row.path, on)
                                onContextMenuRequested: dataRow.openMenu(dataBox, 0, dataBox.height)
                                Column {
                                    width: dataBox.width - 36
                                    spacing: CVTheme.spacingHairline
                                    Text {
                                        width: parent.width
                                        text: dataRow.row.path
                                        textFormat: Text.PlainText
                                        wrapMode: Text.WrapAnywhere
                                        maximumLineCount: 2
                                        elide: Text.ElideMiddle
                                        font.pixelSize: CVTheme.fontCallout
                                        font.family: "monospace"
                                        color: CVTheme.label
                                    }
                                    Text {
                                        text: dataRow.row.size
                                        textFormat: Text.PlainText
                                        font.pixelSize: CVTheme.fontSubheadline
                                        color: CVTheme.secondary
                                    }
                                }
                            }
                            TapHandler {
                                acceptedButtons: Qt.RightButton
                                onTapped: point => dataRow.openMenu(dataRow, point.position.x,
                                                                    point.position.y)
                            }
                            function openMenu(item, x, y) {
                                dataMenu.revealable = sheet.model.pathExists(dataRow.row.path)
                                dataMenu.popup(item, x, y)
                            }
                            CVContextMenu {
                                id: dataMenu
                                property bool revealable: false
                                Controls.MenuItem {
                                    text: L10n.string("diskmap.reveal")
                                    visible: dataMenu.revealable
                                    height: visible ? implicitHeight : 0
                                    onTriggered: sheet.model.reveal(dataRow.row.path)
                                }
                                Controls.MenuItem {
                                    text: L10n.string("common.copy_path")
                                    onTriggered: CVSupport.copyPath(dataRow.row.path)
                                }
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: L10n.string("cli.uninstall.footer_trash")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontSubheadline
                    color: CVTheme.tertiary
                }
            }
        }

        Column {
            objectName: "cliWorking"
            visible: sheet.phase === CliUninstallSheetModel.Working
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: CVTheme.spacingRelaxed
            Controls.BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28
                running: parent.visible
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.string("cli.uninstall.working")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontBody
                color: CVTheme.label
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: sheet.model ? sheet.model.displayName : ""
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.secondary
            }
        }

        Flickable {
            id: doneScroll
            objectName: "cliDone"
            visible: sheet.phase === CliUninstallSheetModel.Done
            anchors.fill: parent
            contentHeight: doneColumn.implicitHeight
            clip: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {
                policy: doneScroll.contentHeight > doneScroll.height
                        ? Controls.ScrollBar.AlwaysOn : Controls.ScrollBar.AlwaysOff
            }
            Column {
                id: doneColumn
                x: 16
                width: doneScroll.width - 32
                spacing: CVTheme.spacingRelaxed
                topPadding: CVTheme.spacingLoose
                bottomPadding: CVTheme.spacingLoose
                readonly property color tone: !sheet.model ? CVTheme.danger
                    : sheet.model.outcome === CliUninstallSheetModel.Succeeded ? CVTheme.success
                    : sheet.model.outcome === CliUninstallSheetModel.Partial ? CVTheme.warning
                    : CVTheme.danger
                Row {
                    spacing: CVTheme.spacingCompact
                    CVSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: !sheet.model ? "xmark.octagon.fill"
                              : sheet.model.outcome === CliUninstallSheetModel.Succeeded ? "checkmark.circle.fill"
                              : sheet.model.outcome === CliUninstallSheetModel.Partial ? "exclamationmark.triangle.fill"
                              : "xmark.octagon.fill"
                        size: 15
                        color: doneColumn.tone
                    }
                    Text {
                        objectName: "cliOutcome"
                        text: sheet.model ? sheet.model.outcomeTitle : ""
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontTitle3
                        font.weight: Font.DemiBold
                        color: doneColumn.tone
                    }
                }
                Text {
                    objectName: "cliSummary"
                    width: parent.width
                    text: sheet.model ? sheet.model.summary : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontCallout
                    color: CVTheme.secondary
                }
                Text {
                    visible: sheet.model !== null && sheet.model.errorEntries.length > 0
                    text: L10n.string("cli.uninstall.errors")
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: Font.DemiBold
                    color: CVTheme.danger
                }
                Repeater {
                    model: sheet.model ? sheet.model.errorEntries : []
                    UninstallErrorRow {
                        id: errorRow
                        required property uninstallError modelData
                        width: doneColumn.width
                        entry: modelData
                        tint: CVTheme.danger
                        onRevealRequested: path => errorRow.revealUnavailable = !sheet.model.revealIfPresent(path)
                    }
                }
            }
        }
    }

    Column {
        id: bar
        anchors.bottom: parent.bottom
        width: parent.width
        visible: sheet.phase !== CliUninstallSheetModel.Working
        height: visible ? implicitHeight : 0
        Divider {}
        Item {
            width: parent.width
            height: 60
            Text {
                objectName: "cliSelectedLine"
                visible: sheet.phase === CliUninstallSheetModel.Preview
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.model ? sheet.model.selectedLine : ""
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.secondary
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: CVTheme.spacingLoose
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingStandard
                CVButton {
                    id: cancelButton
                    objectName: "cliUninstall.cancel"
                    visible: sheet.phase === CliUninstallSheetModel.Preview
                    title: L10n.string("common.cancel")
                    onClicked: sheet.model.cancel()
                }
                CVButton {
                    id: uninstallButton
                    objectName: "cliUninstall.uninstall"
                    visible: sheet.phase === CliUninstallSheetModel.Preview
                    kind: CVButton.Prominent
                    title: L10n.string("software.uninstall")
                    Accessible.name: L10n.format("software.a11y.uninstall_named",
                                                 [sheet.model ? sheet.model.displayName : ""])
                    Accessible.description: sheet.model ? sheet.model.selectedLine : ""
                    enabled: sheet.model !== null && sheet.model.canUninstall
                    onClicked: sheet.model.requestConfirm()
                }
                CVButton {
                    id: doneButton
                    objectName: "cliUninstall.done"
                    visible: sheet.phase === CliUninstallSheetModel.Done
                    kind: CVButton.Prominent
                    title: L10n.string("common.done")
                    onClicked: sheet.model.finish()
                }
            }
        }
    }

    UninstallConfirmDialog {
        objectName: "cliConfirmDialog"
        visible: sheet.model !== null && sheet.model.confirm
        title: sheet.model ? sheet.model.confirmTitle : ""
        message: sheet.model ? sheet.model.confirmMessage : ""
        actionTitle: L10n.string("cli.uninstall.confirm_action")
        actionName: L10n.format("software.a11y.uninstall_named",
                                [sheet.model ? sheet.model.displayName : ""])
        onAccepted: { sheet.model.run(); sheet.forceActiveFocus(); sheet.focusPhase() }
        onRejected: { sheet.model.dismissConfirm(); sheet.focusPhase() }
    }
}

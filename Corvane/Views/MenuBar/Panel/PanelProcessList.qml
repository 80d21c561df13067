// The panel's top processes: the five heaviest by memory or processor, a picker between the two,
// and per-row menus to open the monitor on the matching tab, quit the process when the quit rules
// allow it (the main window asks first) or copy the name and PID. The picker's two choices read as
// radio buttons; each row is a Tab stop read as its name and value, whose Menu key opens its menu,
// and Up and Down move between the rows.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: list

    required property MenuBarPanelModel model

    signal openMonitor(int tab)

    // The row the menu was opened for, and its entries, built as it opens.
    property int menuRow: -1
    property var menuEntries: []

    // Opens under `item` when the keyboard asked, at the pointer otherwise.
    function openMenu(row, item) {
        const entries = new Array({ "item": "openMonitor", "title": L10n.string("menupanel.open_monitor"),
                                    "symbol": "gauge.with.dots.needle.67percent" })
        if (list.model.canQuitProcess(row))
            entries.push({ "item": "quit", "title": L10n.string("diag.quit_process"),
                           "symbol": "xmark.circle" })
        entries.push({ "item": "divider" })
        entries.push({ "item": "copyPID", "title": L10n.string("context.copy_pid"),
                       "symbol": "doc.on.doc" })
        list.menuRow = row
        list.menuEntries = entries
        if (item)
            menu.popupFrom(item)
        else
            menu.popup()
    }

    function choose(entry) {
        switch (entry.item) {
        case "openMonitor":
            list.openMonitor(list.model.processMonitorTab())
            break
        case "quit":
            list.model.quitProcess(list.menuRow)
            break
        case "copyPID":
            list.model.copyProcess(list.menuRow)
            break
        }
    }

    implicitHeight: body.implicitHeight + 22
    radius: CVTheme.radiusSheet
    color: CVTheme.surface
    border.width: CVTheme.hairline
    border.color: CVTheme.subtleBorder

    Column {
        id: body
        x: 11
        y: 11
        width: parent.width - 22
        spacing: CVTheme.spacingStandard

        Row {
            width: parent.width
            Text {
                id: title
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.string("menupanel.top_processes")
                font.pixelSize: CVTheme.fontFootnote
                font.weight: Font.DemiBold
                color: CVTheme.secondary
            }
            Item {
                width: Math.max(8, body.width - title.width - picker.width)
                height: 1
            }
            Row {
                id: picker
                objectName: "processMetricPicker"
                width: 128
                height: 20
                Accessible.name: L10n.string("menupanel.process_metric")
                Accessible.role: Accessible.Grouping
                Repeater {
                    id: metricChoices
                    model: [{ "metric": "memory", "title": L10n.string("menupanel.memory") },
                            { "metric": "cpu", "title": "CPU" }]
                    Controls.RadioButton {
                        id: metricChoice
                        required property var modelData
                        required property int index
                        readonly property bool chosen: list.model.processMetric === modelData.metric
                        objectName: "metric_" + modelData.metric
                        width: 64
                        height: 20
                        // The toolkit's own state, which it hands to a screen reader.
                        text: modelData.title
                        checked: chosen
                        focusPolicy: Qt.TabFocus
                        indicator: null
                        Accessible.name: text
                        Accessible.checkable: true
                        Accessible.checked: chosen
                        Keys.onLeftPressed: metricArrows.move(index, -1)
                        Keys.onRightPressed: metricArrows.move(index, 1)
                        background: Rectangle {
                            radius: 5 // no radius token is 5
                            color: metricChoice.chosen ? CVTheme.surfaceSelected : CVTheme.surfaceInset
                        }
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: metricChoice.modelData.title
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: CVTheme.fontFootnote
                            font.weight: metricChoice.chosen ? Font.DemiBold : Font.Normal
                            color: metricChoice.chosen ? CVTheme.label : CVTheme.secondary
                        }
                        onClicked: list.model.processMetric = modelData.metric

                        CVFocusRing {
                            cornerRadius: 5 // the segment's own radius, which has no token
                        }
                    }
                }
                CVFocusGroup {
                    id: metricArrows
                    repeater: metricChoices
                }
            }
        }

        CVFocusGroup {
            id: rowArrows
            repeater: processRows
        }

        Column {
            width: parent.width
            visible: list.model.processes.length > 0
            Repeater {
                id: processRows
                objectName: "processRows"
                // Kept by place, so a refresh refills the rows (and the focus stays).
                model: CVValueListModel {
                    values: list.model.processes
                }
                Item {
                    id: processRow
                    required property var entry
                    required property int index
                    width: body.width
                    height: 21
                    activeFocusOnTab: true
                    Accessible.role: Accessible.ListItem
                    Accessible.name: L10n.spokenList([entry.name, entry.value])
                    Accessible.description: entry.toolTip ?? ""
                    Keys.onUpPressed: rowArrows.move(index, -1)
                    Keys.onDownPressed: rowArrows.move(index, 1)
                    Keys.onPressed: event => {
                        if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
                            list.openMenu(processRow.index, processRow)
                            event.accepted = true
                        }
                    }

                    CVRowHover { cornerRadius: CVTheme.radiusSmall }

                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: CVTheme.spacingTight
                        anchors.rightMargin: CVTheme.spacingTight
                        spacing: 7 // no spacing token is 7
                        Item {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            Image {
                                id: appIcon
                                anchors.fill: parent
                                source: processRow.entry.icon || ""
                                sourceSize.width: 32
                                sourceSize.height: 32
                                fillMode: Image.PreserveAspectFit
                                smooth: true
                                mipmap: true
                                visible: status === Image.Ready
                            }
                            CVSymbol {
                                anchors.centerIn: parent
                                visible: appIcon.status !== Image.Ready
                                symbol: "terminal"
                                size: 13
                                color: CVTheme.tertiary
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 16 - value.width - 14 - 5
                            text: processRow.entry.name
                            textFormat: Text.PlainText
                            font.pixelSize: CVTheme.fontSubheadline
                            color: CVTheme.label
                            elide: Text.ElideMiddle
                        }
                        Text {
                            id: value
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: processRow.entry.value
                            font.pixelSize: CVTheme.fontSubheadline
                            color: CVTheme.secondary
                        }
                    }

                    HoverHandler { id: rowHover }
                    Controls.ToolTip {
                        visible: rowHover.hovered
                        delay: 600
                        text: processRow.entry.toolTip
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: list.openMenu(processRow.index)
                    }
                    CVFocusRing {
                        cornerRadius: CVTheme.radiusSmall
                    }
                }
            }
        }

        Text {
            objectName: "processMessage"
            textFormat: Text.PlainText
            visible: list.model.processes.length === 0
            width: parent.width
            height: visible ? Math.max(102, implicitHeight) : 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: list.model.processMessage
            font.pixelSize: CVTheme.fontSubheadline
            color: CVTheme.secondary
        }
    }

    CVSymbolMenu {
        id: menu
        objectName: "processMenu"
        entries: list.menuEntries
        onChosen: entry => list.choose(entry)
    }
}

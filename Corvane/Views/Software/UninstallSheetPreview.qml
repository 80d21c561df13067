// The uninstall sheet's preview: a load error, the helper panel when the bundle needs it, the
// keep-user-data switch, the summary box, the size banner, the system note, the selection
// toolbar and the scrolling list of residual rows; all of it scrolls when the rows lack room.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: preview

    property UninstallSheetModel model: null
    readonly property alias list: list
    // An upper part that would leave the rows less than this (a short window, a route band above)
    // scrolls with them instead of squeezing them out of sight.
    readonly property int minimumListHeight: 120
    readonly property bool scrollsWhole: top.height + 10 + minimumListHeight > height
    // What a row whose entry just went shows until the repeater drops it.
    property uninstallResidualRow blankRow

    function rowAt(index) {
        const rows = preview.model ? preview.model.rows : []
        return index < rows.length ? rows[index] : preview.blankRow
    }

    Column {
        id: top
        parent: preview.scrollsWhole ? list.contentItem : preview
        width: preview.width
        spacing: CVTheme.spacingMedium
        topPadding: CVTheme.spacingCompact

        Text {
            objectName: "loadError"
            visible: text !== ""
            x: 16
            width: parent.width - 32
            text: preview.model ? preview.model.loadError : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: CVTheme.danger
            font.pixelSize: CVTheme.fontBody
        }
        Rectangle {
            objectName: "helperPanel"
            visible: preview.model !== null && preview.model.showsHelperPanel
            x: 16
            width: parent.width - 32
            height: visible ? helper.implicitHeight : 0
            radius: CVTheme.radiusSheet
            color: CVTheme.surfaceInset
            UninstallHelperSettings {
                id: helper
                width: parent.width
                model: preview.model ? preview.model.helperPanel : null
            }
        }
        CVCheckbox {
            id: keep
            objectName: "uninstall.keepUserData"
            x: 16
            width: parent.width - 32
            title: L10n.string("uninstall.keep_user_data")
            isOn: preview.model !== null && preview.model.keepUserData
            onToggled: on => preview.model.keepUserData = on
            Text {
                width: keep.width - 36
                text: keep.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontBody
                color: CVTheme.label
            }
        }
        Rectangle {
            objectName: "summaryBox"
            x: 16
            width: parent.width - 32
            height: summary.implicitHeight + 20
            radius: CVTheme.radiusSheet
            color: CVTheme.surfaceInset
            Column {
                id: summary
                x: 10
                y: 10
                width: parent.width - 20
                spacing: CVTheme.spacingSnug
                Text {
                    objectName: "summaryTitle"
                    width: parent.width
                    text: preview.model ? preview.model.summaryTitle : ""
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }
                Text {
                    objectName: "summaryAmounts"
                    width: parent.width
                    text: preview.model ? preview.model.summaryAmounts : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontSubheadline
                    color: CVTheme.secondary
                }
                TextEdit {
                    objectName: "summaryLargest"
                    visible: text !== ""
                    width: parent.width
                    text: preview.model ? preview.model.summaryLargest : ""
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    height: Math.min(implicitHeight, 2 * 14)
                    clip: true
                    font.pixelSize: CVTheme.fontFootnote
                    color: CVTheme.secondary
                }
                Text {
                    objectName: "summaryGroupNote"
                    visible: text !== ""
                    width: parent.width
                    text: preview.model ? preview.model.summaryGroupNote : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontFootnote
                    color: CVTheme.warning
                }
            }
        }
        Rectangle {
            objectName: "sizeBanner"
            visible: preview.model !== null && preview.model.showsBanner
            x: 16
            width: parent.width - 32
            height: visible ? banner.implicitHeight + 20 : 0
            radius: CVTheme.radiusSheet
            color: CVTheme.surfaceInset
            CVSymbol {
                id: info
                x: 10
                y: 11
                symbol: "info.circle.fill"
                size: 12
                color: CVTheme.accent
            }
            Column {
                id: banner
                anchors.left: info.right
                anchors.leftMargin: CVTheme.spacingStandard
                anchors.right: parent.right
                anchors.rightMargin: CVTheme.spacingMedium
                y: 10
                spacing: CVTheme.spacingHairline
                Text {
                    width: parent.width
                    text: preview.model ? preview.model.bannerTotals : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: Font.Medium
                    color: CVTheme.label
                }
                Text {
                    width: parent.width
                    text: preview.model ? preview.model.bannerNote : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontFootnote
                    color: CVTheme.secondary
                }
            }
        }
        Text {
            objectName: "systemNote"
            visible: preview.model !== null && !preview.model.canTrashAppBundle
            x: 16
            width: parent.width - 32
            text: preview.model ? preview.model.systemNote : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontSubheadline
            color: CVTheme.secondary
        }
        Item {
            x: 16
            width: parent.width - 32
            height: Math.max(selectAll.height, selected.implicitHeight)
            Text {
                id: selected
                objectName: "selectedLine"
                anchors.left: parent.left
                anchors.right: toolbar.left
                anchors.rightMargin: CVTheme.spacingStandard
                anchors.verticalCenter: parent.verticalCenter
                text: preview.model ? preview.model.selectedLine : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.secondary
            }
            Row {
                id: toolbar
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingMedium
                CVButton {
                    id: selectAll
                    objectName: "uninstall.selectAll"
                    title: L10n.string("common.select_all")
                    help: L10n.string("uninstall.select_all_help")
                    enabled: preview.model !== null && preview.model.canSelectAll
                    onClicked: preview.model.selectAllItems()
                }
                CVButton {
                    objectName: "uninstall.deselectAll"
                    title: L10n.string("common.deselect_all")
                    enabled: preview.model !== null && preview.model.selectedCount > 0
                    onClicked: preview.model.clearItemSelection()
                }
            }
        }
    }

    Flickable {
        id: list
        objectName: "residualList"
        y: preview.scrollsWhole ? 0 : top.height + 10
        height: preview.height - y
        width: parent.width
        contentHeight: group.y + group.height + 8
        clip: true
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: list.contentHeight > list.height ? Controls.ScrollBar.AlwaysOn
                                                     : Controls.ScrollBar.AlwaysOff
        }
        CVGroupedList {
            id: group
            x: 16
            y: preview.scrollsWhole ? top.height + 10 : 0
            width: list.width - 32
            cornerRadius: CVTheme.radiusCard
            // By count, so a row's own checkbox never destroys the row it is toggling.
            Repeater {
                model: preview.model ? preview.model.rows.length : 0
                UninstallResidualRow {
                    required property int index
                    width: group.width
                    row: preview.rowAt(index)
                    sheetModel: preview.model
                }
            }
        }
    }
}

// One command-line tool of the list: its symbol, name with the cleaned, channel, running and
// protected tags, the subtitle, the total and split sizes and the uninstall button. A screen
// reader reads the row as its name, channel and size, and the button as what it removes.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: row

    required property SoftwarePageModel model
    required property string toolID
    required property string name
    required property string symbol
    required property bool cleaned
    required property string channel
    required property bool running
    required property bool guarded
    required property string subtitle
    required property string subtitleHelp
    required property string packageId
    required property string totalText
    required property string splitText
    required property string sizeHelp
    required property bool first
    required property bool separator

    implicitHeight: chrome.implicitHeight
    objectName: "software.toolRow"
    Accessible.role: Accessible.ListItem
    Accessible.name: L10n.format("software.a11y.app_row",
                                 [row.name, row.channel, row.totalText])
    Accessible.description: row.describe()

    // The badges the row shows and its subtitle, as a screen reader reads them.
    function describe() {
        let text = ""
        for (const part of [row.cleaned ? L10n.string("software.cleaned_badge") : "",
                            row.running ? L10n.string("software.cli.running") : "",
                            row.guarded ? L10n.string("software.cli.protected") : "",
                            row.subtitle]) {
            if (part !== "")
                text = text === "" ? part : text + ", " + part
        }
        return text
    }

    SoftwareListCard {
        anchors.fill: parent
        first: row.first
        last: !row.separator
    }
    CVRowHover {
        anchors.fill: parent
    }

    CVListRowChrome {
        id: chrome
        width: parent.width
        showSeparator: row.separator
        separatorLeading: 52
        horizontalPadding: CVTheme.paddingRow
        verticalPadding: CVTheme.spacingCompact

        Row {
            width: parent.width
            spacing: CVTheme.spacingMedium
            opacity: row.cleaned ? 0.65 : 1

            CVEntityLeading {
                anchors.verticalCenter: parent.verticalCenter
                size: 28
                kind: CVEntityLeading.Symbol
                symbol: row.symbol
                tint: row.cleaned ? CVTheme.success
                                         : row.guarded ? CVTheme.tertiary : CVTheme.accent
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - sizeBlock.width - button.width - 3 * parent.spacing
                spacing: CVTheme.spacingHairline
                clip: true
                // The name and its tags, wrapping onto a second line where the row is narrow.
                Flow {
                    width: parent.width
                    spacing: CVTheme.spacingCompact
                    Text {
                        textFormat: Text.PlainText
                        text: row.name
                        font.pixelSize: CVTheme.fontBody
                        font.weight: Font.Medium
                        color: row.cleaned ? CVTheme.secondary : CVTheme.label
                    }
                    CVTag {
                        visible: row.cleaned
                        text: L10n.string("software.cleaned_badge")
                        tone: CVTag.Success
                    }
                    CVTag {
                        text: row.channel
                    }
                    CVTag {
                        visible: row.running
                        text: L10n.string("software.cli.running")
                        tone: CVTag.Warning
                    }
                    CVTag {
                        visible: row.guarded
                        text: L10n.string("software.cli.protected")
                    }
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: row.subtitle
                    font.pixelSize: CVTheme.fontSubheadline
                    color: CVTheme.tertiary
                    Controls.ToolTip.text: row.subtitleHelp
                    Controls.ToolTip.visible: subtitleHover.hovered
                    HoverHandler { id: subtitleHover }
                }
            }
            Column {
                id: sizeBlock
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(72, totalLabel.implicitWidth, splitLabel.implicitWidth)
                spacing: CVTheme.spacingPixel
                Text {
                    id: totalLabel
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: row.totalText
                    font.pixelSize: CVTheme.fontSubheadline
                    color: row.cleaned ? CVTheme.tertiary : CVTheme.label
                }
                Text {
                    id: splitLabel
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: row.splitText
                    font.pixelSize: CVTheme.fontBadge
                    color: CVTheme.tertiary
                }
                Controls.ToolTip.text: row.sizeHelp
                Controls.ToolTip.visible: sizeHover.hovered
                HoverHandler { id: sizeHover }
            }
            CVButton {
                id: button
                objectName: "software.toolAction"
                anchors.verticalCenter: parent.verticalCenter
                title: L10n.string(row.cleaned ? "software.cleaned_badge"
                                   : row.guarded ? "software.cli.protected"
                                                          : "software.uninstall")
                help: row.cleaned ? ""
                      : L10n.string(row.guarded ? "software.cli.protected_help"
                                                         : "software.cli.uninstall_help")
                Accessible.name: row.cleaned || row.guarded
                                 ? title : L10n.format("software.a11y.uninstall_named", [row.name])
                enabled: !row.cleaned && !row.guarded
                onClicked: row.model.requestCliUninstall(row.toolID)
                Keys.onPressed: event => {
                    if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
                        menu.revealPath = row.model.revealablePath(row.toolID)
                        menu.popup(button, 0, button.height)
                        event.accepted = true
                    }
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: {
            menu.revealPath = row.model.revealablePath(row.toolID)
            menu.popup()
        }
    }
    CVContextMenu {
        id: menu
        property string revealPath
        Controls.MenuItem {
            visible: !row.cleaned && !row.guarded
            height: visible ? implicitHeight : 0
            text: L10n.string("software.uninstall")
            onTriggered: row.model.requestCliUninstall(row.toolID)
        }
        Controls.MenuItem {
            visible: menu.revealPath !== ""
            height: visible ? implicitHeight : 0
            text: L10n.string("diskmap.reveal")
            onTriggered: row.model.reveal(menu.revealPath)
        }
        Controls.MenuSeparator {}
        Controls.MenuItem {
            text: L10n.string("common.copy_path")
            onTriggered: CVSupport.copyPath(row.packageId)
        }
    }
}

// One command-line tool of the list: its symbol, name with the cleaned, channel, running and
// protected tags, the subtitle, the total and split sizes and the uninstall button. A screen
// reader reads the row as its name, channel and size, and the button as what it removes.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: row

    required property var values
    required property SoftwarePageModel model

    implicitHeight: chrome.implicitHeight
    objectName: "software.toolRow"
    Accessible.role: Accessible.ListItem
    Accessible.name: L10n.format("software.a11y.app_row",
                                 [row.values.name, row.values.channel, row.values.totalText])
    Accessible.description: [row.values.cleaned ? L10n.string("software.cleaned_badge") : "",
                             row.values.running ? L10n.string("software.cli.running") : "",
                             row.values.protected ? L10n.string("software.cli.protected") : "",
                             row.values.subtitle].filter(part => part !== "").join(", ")

    SoftwareListCard {
        anchors.fill: parent
        first: row.values.first
        last: !row.values.separator
    }
    CVRowHover {
        anchors.fill: parent
    }

    CVListRowChrome {
        id: chrome
        width: parent.width
        showSeparator: row.values.separator
        separatorLeading: 52
        horizontalPadding: 14
        verticalPadding: 6

        Row {
            width: parent.width
            spacing: 10
            opacity: row.values.cleaned ? 0.65 : 1

            CVEntityLeading {
                anchors.verticalCenter: parent.verticalCenter
                size: 28
                kind: CVEntityLeading.Symbol
                symbol: row.values.symbol
                tint: row.values.cleaned ? CVTheme.success
                                         : row.values.protected ? CVTheme.tertiary : CVTheme.accent
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - sizeBlock.width - button.width - 3 * parent.spacing
                spacing: 2
                clip: true
                // The name and its tags, wrapping onto a second line where the row is narrow.
                Flow {
                    width: parent.width
                    spacing: 6
                    Text {
                        textFormat: Text.PlainText
                        text: row.values.name
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: row.values.cleaned ? CVTheme.secondary : CVTheme.label
                    }
                    CVTag {
                        visible: row.values.cleaned
                        text: L10n.string("software.cleaned_badge")
                        tone: CVTag.Success
                    }
                    CVTag {
                        text: row.values.channel
                    }
                    CVTag {
                        visible: row.values.running
                        text: L10n.string("software.cli.running")
                        tone: CVTag.Warning
                    }
                    CVTag {
                        visible: row.values.protected
                        text: L10n.string("software.cli.protected")
                    }
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: row.values.subtitle
                    font.pixelSize: 11
                    color: CVTheme.tertiary
                    Controls.ToolTip.text: row.values.subtitleHelp
                    Controls.ToolTip.visible: subtitleHover.hovered
                    HoverHandler { id: subtitleHover }
                }
            }
            Column {
                id: sizeBlock
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(72, totalText.implicitWidth, splitText.implicitWidth)
                spacing: 1
                Text {
                    id: totalText
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: row.values.totalText
                    font.pixelSize: 11
                    color: row.values.cleaned ? CVTheme.tertiary : CVTheme.label
                }
                Text {
                    id: splitText
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: row.values.splitText
                    font.pixelSize: 9
                    color: CVTheme.tertiary
                }
                Controls.ToolTip.text: row.values.sizeHelp
                Controls.ToolTip.visible: sizeHover.hovered
                HoverHandler { id: sizeHover }
            }
            CVButton {
                id: button
                objectName: "software.toolAction"
                anchors.verticalCenter: parent.verticalCenter
                title: L10n.string(row.values.cleaned ? "software.cleaned_badge"
                                   : row.values.protected ? "software.cli.protected"
                                                          : "software.uninstall")
                help: row.values.cleaned ? ""
                      : L10n.string(row.values.protected ? "software.cli.protected_help"
                                                         : "software.cli.uninstall_help")
                Accessible.name: row.values.cleaned || row.values.protected
                                 ? title : L10n.format("software.a11y.uninstall_named", [row.values.name])
                enabled: !row.values.cleaned && !row.values.protected
                onClicked: row.model.requestCliUninstall(row.values.id)
                Keys.onPressed: event => {
                    if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
                        menu.revealPath = row.model.revealablePath(row.values.id)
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
            menu.revealPath = row.model.revealablePath(row.values.id)
            menu.popup()
        }
    }
    CVContextMenu {
        id: menu
        property string revealPath
        Controls.MenuItem {
            visible: !row.values.cleaned && !row.values.protected
            height: visible ? implicitHeight : 0
            text: L10n.string("software.uninstall")
            onTriggered: row.model.requestCliUninstall(row.values.id)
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
            onTriggered: CVSupport.copyPath(row.values.packageId)
        }
    }
}

// One application of the list: icon, name with its tag, version, size (with the split into app
// and data for large ones) and the uninstall button; a focused row is highlighted. A gone
// application is dimmed and offers only the copy items in its menu. A screen reader reads the
// row as its name, source and size, and the button as what it removes.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: row

    required property var values
    required property SoftwarePageModel model
    property bool first: false
    property bool last: false

    implicitHeight: chrome.implicitHeight
    objectName: "software.appRow"
    Accessible.role: Accessible.ListItem
    Accessible.name: L10n.format("software.a11y.app_row",
                                 [row.values.name, L10n.string(row.values.sourceKey), row.values.sizeText])
    Accessible.description: [row.values.tag !== "" && row.values.tag !== row.values.sourceKey
                             ? L10n.string(row.values.tag) : "",
                             L10n.format("software.a11y.version", [row.values.version.replace(/^v/, "")])]
                            .filter(part => part !== "").join(", ")

    SoftwareListCard {
        anchors.fill: parent
        first: row.first
        last: row.last
    }
    Rectangle {
        anchors.fill: parent
        visible: row.values.focused
        color: CVTheme.surfaceSelected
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
            objectName: "software.appRowContent"
            width: parent.width
            spacing: 10
            opacity: row.values.gone ? 0.65 : 1

            // The application's icon once read, else the "app" symbol.
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                CVEntityLeading {
                    visible: icon.status !== Image.Ready
                    size: 28
                    kind: CVEntityLeading.Symbol
                    symbol: "app"
                    tint: CVTheme.accent
                }
                Image {
                    id: icon
                    anchors.fill: parent
                    asynchronous: true
                    sourceSize: Qt.size(56, 56)
                    source: row.values.iconSource
                }
            }
            Row {
                id: nameBlock
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - version.width - sizeBlock.width - button.width - 4 * parent.spacing
                spacing: 6
                clip: true
                Text {
                    id: nameText
                    objectName: "software.appName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, nameBlock.width - (tag.visible ? tag.width + 6 : 0))
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: row.values.name
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: row.values.gone ? CVTheme.secondary : CVTheme.label
                }
                CVTag {
                    id: tag
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.values.tag !== ""
                    text: row.values.tag !== "" ? L10n.string(row.values.tag) : ""
                    tone: row.values.tagTone === "success" ? CVTag.Success : CVTag.Neutral
                }
                Controls.ToolTip.text: row.values.bundleIdentifier + "\n" + row.values.path
                Controls.ToolTip.visible: nameHover.hovered
                HoverHandler { id: nameHover }
            }
            CVRowMeta {
                id: version
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                columnWidth: 48
                text: row.values.version
            }
            Column {
                id: sizeBlock
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(72, sizeText.implicitWidth, detailText.visible ? detailText.implicitWidth : 0)
                spacing: 1
                Text {
                    id: sizeText
                    objectName: "software.sizeText"
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: row.values.sizeText
                    font.pixelSize: 11
                    color: CVTheme.tertiary
                }
                Text {
                    id: detailText
                    anchors.right: parent.right
                    visible: row.values.sizeDetail !== ""
                    textFormat: Text.PlainText
                    text: row.values.sizeDetail
                    font.pixelSize: 9
                    color: CVTheme.tertiary
                    opacity: 0.85
                }
                Controls.ToolTip.text: row.values.sizeHelp
                Controls.ToolTip.visible: sizeHover.hovered
                HoverHandler { id: sizeHover }
            }
            CVButton {
                id: button
                objectName: "software.appAction"
                anchors.verticalCenter: parent.verticalCenter
                title: L10n.string(row.values.actionKey)
                help: row.values.actionHelp !== "" ? L10n.string(row.values.actionHelp) : ""
                Accessible.name: row.values.actionKey === "software.residuals"
                                 ? L10n.format("software.a11y.leftovers_named", [row.values.name])
                                 : row.values.actionKey === "software.uninstall"
                                 ? L10n.format("software.a11y.uninstall_named", [row.values.name])
                                 : title
                enabled: !row.values.gone
                onClicked: row.model.requestUninstall(row.values.path)
                Keys.onPressed: event => {
                    if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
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
        onClicked: menu.popup()
    }
    CVContextMenu {
        id: menu
        objectName: "software.appMenu"
        Controls.MenuItem {
            visible: !row.values.gone
            height: visible ? implicitHeight : 0
            text: L10n.string(row.values.actionKey)
            onTriggered: row.model.requestUninstall(row.values.path)
        }
        Controls.MenuItem {
            visible: !row.values.gone
            height: visible ? implicitHeight : 0
            text: L10n.string("diskmap.reveal")
            onTriggered: row.model.reveal(row.values.path)
        }
        Controls.MenuSeparator {
            visible: !row.values.gone
            height: visible ? implicitHeight : 0
        }
        Controls.MenuItem {
            text: L10n.string("context.copy_bundle_id")
            onTriggered: CVSupport.copyPath(row.values.bundleIdentifier)
        }
        Controls.MenuItem {
            text: L10n.string("common.copy_path")
            onTriggered: CVSupport.copyPath(row.values.path)
        }
    }
}

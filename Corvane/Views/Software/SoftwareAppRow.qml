// One application of the list: icon, name with its tag, version, size (with the split into app
// and data for large ones) and the uninstall button; a focused row is highlighted. A gone
// application is dimmed and offers only the copy items in its menu. A screen reader reads the
// row as its name, source and size, and the button as what it removes.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: row

    required property SoftwarePageModel model
    required property string name
    required property string path
    required property string bundleIdentifier
    required property string version
    required property string sizeText
    required property string sizeDetail
    required property string sizeHelp
    required property string tag
    required property string sourceKey
    required property int tagTone
    required property bool gone
    required property bool focused
    required property string actionKey
    required property string actionHelp
    required property string iconSource
    required property bool separator
    property bool first: false
    property bool last: false

    implicitHeight: chrome.implicitHeight
    objectName: "software.appRow"
    Accessible.role: Accessible.ListItem
    Accessible.name: L10n.format("software.a11y.app_row",
                                 [row.name, L10n.string(row.sourceKey), row.sizeText])
    Accessible.description: [row.tag !== "" && row.tag !== row.sourceKey
                             ? L10n.string(row.tag) : "",
                             L10n.format("software.a11y.version", [row.version.replace(/^v/, "")])]
                            .filter(part => part !== "").join(", ")

    SoftwareListCard {
        anchors.fill: parent
        first: row.first
        last: row.last
    }
    Rectangle {
        anchors.fill: parent
        visible: row.focused
        color: CVTheme.surfaceSelected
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
            objectName: "software.appRowContent"
            width: parent.width
            spacing: CVTheme.spacingMedium
            opacity: row.gone ? 0.65 : 1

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
                    sourceSize.width: 56
                    sourceSize.height: 56
                    source: row.iconSource
                }
            }
            Row {
                id: nameBlock
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - versionMeta.width - sizeBlock.width - button.width - 4 * parent.spacing
                spacing: CVTheme.spacingCompact
                clip: true
                Text {
                    id: nameText
                    objectName: "software.appName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, nameBlock.width - (tagChip.visible ? tagChip.width + 6 : 0))
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: row.name
                    font.pixelSize: CVTheme.fontBody
                    font.weight: Font.Medium
                    color: row.gone ? CVTheme.secondary : CVTheme.label
                }
                CVTag {
                    id: tagChip
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.tag !== ""
                    text: row.tag !== "" ? L10n.string(row.tag) : ""
                    tone: row.tagTone === CVTone.Success ? CVTag.Success : CVTag.Neutral
                }
                Controls.ToolTip.text: row.bundleIdentifier + "\n" + row.path
                Controls.ToolTip.visible: nameHover.hovered
                HoverHandler { id: nameHover }
            }
            CVRowMeta {
                id: versionMeta
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                columnWidth: 48
                text: row.version
            }
            Column {
                id: sizeBlock
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(72, sizeLabel.implicitWidth, detailLabel.visible ? detailLabel.implicitWidth : 0)
                spacing: CVTheme.spacingPixel
                Text {
                    id: sizeLabel
                    objectName: "software.sizeText"
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: row.sizeText
                    font.pixelSize: CVTheme.fontSubheadline
                    color: CVTheme.tertiary
                }
                Text {
                    id: detailLabel
                    anchors.right: parent.right
                    visible: row.sizeDetail !== ""
                    textFormat: Text.PlainText
                    text: row.sizeDetail
                    font.pixelSize: CVTheme.fontBadge
                    color: CVTheme.tertiary
                    opacity: 0.85
                }
                Controls.ToolTip.text: row.sizeHelp
                Controls.ToolTip.visible: sizeHover.hovered
                HoverHandler { id: sizeHover }
            }
            CVButton {
                id: button
                objectName: "software.appAction"
                anchors.verticalCenter: parent.verticalCenter
                title: L10n.string(row.actionKey)
                help: row.actionHelp !== "" ? L10n.string(row.actionHelp) : ""
                Accessible.name: row.actionKey === "software.residuals"
                                 ? L10n.format("software.a11y.leftovers_named", [row.name])
                                 : row.actionKey === "software.uninstall"
                                 ? L10n.format("software.a11y.uninstall_named", [row.name])
                                 : title
                enabled: !row.gone
                onClicked: row.model.requestUninstall(row.path)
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
            visible: !row.gone
            height: visible ? implicitHeight : 0
            text: L10n.string(row.actionKey)
            onTriggered: row.model.requestUninstall(row.path)
        }
        Controls.MenuItem {
            visible: !row.gone
            height: visible ? implicitHeight : 0
            text: L10n.string("diskmap.reveal")
            onTriggered: row.model.reveal(row.path)
        }
        Controls.MenuSeparator {
            visible: !row.gone
            height: visible ? implicitHeight : 0
        }
        Controls.MenuItem {
            text: L10n.string("context.copy_bundle_id")
            onTriggered: CVSupport.copyPath(row.bundleIdentifier)
        }
        Controls.MenuItem {
            text: L10n.string("common.copy_path")
            onTriggered: CVSupport.copyPath(row.path)
        }
    }
}

// The sheet shown before a cleanup runs: every path it will touch, in a section of items moved to
// the Trash (they can be put back) and a section of items already in the Trash that are removed
// for good, with a warning. It performs nothing: Cancel (Escape) and the confirm button (Return)
// only report the choice; the page closes the sheet.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: sheet

    // The page model's confirmation values.
    property var values: ({})
    // Reveals paths and tells whether one exists, for the rows' context menu; none: copy only.
    property CleanupPageModel model: null
    readonly property bool hasRevocable: values.hasRevocable === true
    readonly property bool hasPermanent: values.hasPermanent === true
    readonly property bool canConfirm: values.canConfirm === true

    signal cancelled()
    signal confirmed()

    implicitWidth: 520
    implicitHeight: Math.max(280, title.height + 26 + Math.min(360, sections.implicitHeight)
                             + 1 + buttons.implicitHeight)
    color: CVTheme.content
    radius: 10
    border.width: 0.5
    border.color: CVTheme.border
    focus: true

    // The context menu of a path row: reveal, offered only while something exists at the path, and
    // copy.
    readonly property alias pathMenu: pathMenu
    function openPathMenu(path, parentItem, x, y) {
        pathMenu.path = path
        pathMenu.revealable = sheet.model !== null && sheet.model.pathExists(path)
        pathMenu.popup(parentItem, x, y)
    }

    Controls.Menu {
        id: pathMenu
        objectName: "pathRowMenu"
        property string path
        property bool revealable: false
        Controls.MenuItem {
            objectName: "revealPathItem"
            text: L10n.string("diskmap.reveal")
            visible: pathMenu.revealable
            height: visible ? implicitHeight : 0
            onTriggered: sheet.model.reveal(pathMenu.path)
        }
        Controls.MenuItem {
            objectName: "copyPathItem"
            text: L10n.string("common.copy_path")
            onTriggered: CVSupport.copyPath(pathMenu.path)
        }
    }

    Keys.onEscapePressed: sheet.cancelled()
    Keys.onReturnPressed: if (sheet.canConfirm) sheet.confirmed()
    Keys.onEnterPressed: if (sheet.canConfirm) sheet.confirmed()

    component PathSection: Column {
        id: section
        property string title
        property string subtitle
        property bool warning: false
        property var paths: []
        property var shownPaths: []
        width: parent ? parent.width : 0
        spacing: 6

        Text {
            objectName: "sectionTitle"
            text: section.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: section.warning ? CVTheme.warning : CVTheme.label
        }
        Text {
            objectName: "sectionSubtitle"
            text: section.subtitle
            font.pixelSize: 11
            color: CVTheme.secondary
        }
        Text {
            objectName: "permanentWarning"
            visible: section.warning
            text: L10n.string("cleanup.confirm.empty_warn")
            font.pixelSize: 11
            font.weight: Font.Medium
            color: CVTheme.warning
        }
        Rectangle {
            width: parent.width
            height: pathColumn.implicitHeight + 16
            radius: 8
            color: CVTheme.surface
            border.width: 0.5
            border.color: CVTheme.subtleBorder
            Column {
                id: pathColumn
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 3
                Repeater {
                    model: section.shownPaths
                    Item {
                        required property string modelData
                        required property int index
                        objectName: "pathRow"
                        width: pathColumn.width
                        height: pathText.implicitHeight + 4
                        CVRowHover { cornerRadius: 4 }
                        Text {
                            id: pathText
                            x: 6
                            y: 2
                            width: parent.width - 12
                            text: modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: 11
                            font.family: "monospace"
                            color: CVTheme.secondary
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: point => sheet.openPathMenu(section.paths[index] || "",
                                                                  parent, point.position.x,
                                                                  point.position.y)
                        }
                    }
                }
            }
        }
    }

    Text {
        id: title
        objectName: "sheetTitle"
        x: 20
        y: 18
        width: parent.width - 40
        text: L10n.string(sheet.values.titleKey || "cleanup.confirm.trash_title")
        wrapMode: Text.Wrap
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: CVTheme.label
    }

    Flickable {
        id: scroller
        objectName: "sheetScroller"
        x: 20
        y: title.y + title.height + 8
        width: parent.width - 40
        height: Math.min(360, sections.implicitHeight)
        contentHeight: sections.implicitHeight
        clip: true
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AlwaysOn }

        Column {
            id: sections
            width: scroller.width
            spacing: 14
            bottomPadding: 12

            PathSection {
                objectName: "trashSection"
                visible: sheet.hasRevocable
                title: L10n.string("cleanup.confirm.section_trash")
                subtitle: L10n.format("cleanup.confirm.section_trash_sub",
                                      [(sheet.values.revocablePaths || []).length,
                                       sheet.values.revocableBytes || ""])
                paths: sheet.values.revocablePaths || []
                shownPaths: sheet.values.revocableShownPaths || []
            }
            PathSection {
                objectName: "permanentSection"
                visible: sheet.hasPermanent
                warning: true
                title: L10n.string("cleanup.confirm.section_empty")
                subtitle: L10n.format("cleanup.confirm.section_empty_sub",
                                      [(sheet.values.permanentPaths || []).length,
                                       sheet.values.permanentBytes || ""])
                paths: sheet.values.permanentPaths || []
                shownPaths: sheet.values.permanentShownPaths || []
            }
            Text {
                visible: !sheet.hasRevocable && !sheet.hasPermanent
                text: L10n.string("cleanup.none_selected")
                color: CVTheme.secondary
            }
        }
    }

    Rectangle {
        id: divider
        y: scroller.y + scroller.height
        width: parent.width
        height: 1
        color: CVTheme.separator
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: divider.y + 1 + 16
        spacing: 8
        bottomPadding: 16

        Controls.Button {
            objectName: "cancelButton"
            text: L10n.string("common.cancel")
            onClicked: sheet.cancelled()
        }
        Controls.Button {
            objectName: "confirmButton"
            text: L10n.string(sheet.values.actionKey || "cleanup.confirm.trash_action")
            enabled: sheet.canConfirm
            palette.buttonText: CVTheme.danger
            onClicked: sheet.confirmed()
        }
    }
}

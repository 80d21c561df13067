// The sheet shown before a cleanup runs: every path it will touch, in a section of items moved to
// the Trash (they can be put back) and a section of items already in the Trash that are removed
// for good, with a warning. It performs nothing: Cancel (Escape) and the confirm button (Return)
// only report the choice; the page closes the sheet.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVSheet {
    id: sheet

    // The page model's confirmation (a cleanupConfirmation value), or null.
    property var values: null
    // Reveals paths and tells whether one exists, for the rows' context menu; none: copy only.
    property CleanupPageModel model: null
    readonly property bool hasRevocable: values?.hasRevocable ?? false
    readonly property bool hasPermanent: values?.hasPermanent ?? false
    readonly property bool canConfirm: values?.canConfirm ?? false
    // Where the focus goes as the sheet opens: the button Return presses anyway.
    readonly property Item firstFocus: confirmButton
    // What the sheet will do, in sizes, as a screen reader tells it with the sheet and its button.
    readonly property string trashSummary: hasRevocable
        ? L10n.format("a11y.section_summary", [L10n.string("cleanup.confirm.section_trash"),
                                               values?.revocableSubtitle ?? ""]) : ""
    readonly property string permanentSummary: hasPermanent
        ? L10n.format("a11y.section_summary", [L10n.string("cleanup.confirm.section_empty"),
                                               values?.permanentSubtitle ?? ""]) : ""
    readonly property string sizeSummary: trashSummary !== "" && permanentSummary !== ""
        ? L10n.format("a11y.sections_joined", [trashSummary, permanentSummary])
        : trashSummary + permanentSummary

    signal confirmed()

    // Above the list: the title; below it: the divider and the buttons with their padding.
    readonly property real headerHeight: titleText.y + titleText.height + CVTheme.spacingStandard
    readonly property real footerHeight: 1 + CVTheme.paddingControl + buttons.implicitHeight

    // The sheet's ideal width and minimum height; the list is at most 360 points high and
    // takes whatever the minimum height leaves.
    implicitWidth: 520
    implicitHeight: Math.max(280, headerHeight + Math.min(360, sections.implicitHeight)
                                  + footerHeight)
    title: values?.title ?? ""
    description: sizeSummary
    hasDefault: true
    onAccepted: if (sheet.canConfirm) sheet.confirmed()

    // The context menu of a path row: reveal, offered only while something exists at the path, and
    // copy.
    readonly property alias pathMenu: pathMenu
    function openPathMenu(path, parentItem, x, y) {
        sheet.preparePathMenu(path)
        pathMenu.popup(parentItem, x, y)
    }
    // From the keyboard, on a focused path row.
    function openPathMenuFrom(row) {
        sheet.preparePathMenu(row.path)
        pathMenu.popupFrom(row)
    }
    function preparePathMenu(path) {
        pathMenu.path = path
        pathMenu.revealable = sheet.model !== null && sheet.model.pathExists(path)
    }

    CVContextMenu {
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

    // Scrolls the list just enough to show `item`, a row inside it.
    function scrollToShow(item) {
        const top = item.mapToItem(sections, 0, 0).y
        const bottom = top + item.height
        if (top < scroller.contentY)
            scroller.contentY = top
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(bottom - scroller.height,
                                         Math.max(0, scroller.contentHeight - scroller.height))
    }


    component PathSection: Column {
        id: section
        property string title
        property string subtitle
        property bool warning: false
        property var paths: []
        property var shownPaths: []
        width: parent ? parent.width : 0
        spacing: CVTheme.spacingCompact

        Text {
            objectName: "sectionTitle"
            textFormat: Text.PlainText
            text: section.title
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: CVTheme.fontBody
            font.weight: Font.DemiBold
            color: section.warning ? CVTheme.warning : CVTheme.label
        }
        Text {
            objectName: "sectionSubtitle"
            textFormat: Text.PlainText
            text: section.subtitle
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: CVTheme.fontSubheadline
            font.weight: CVTheme.weightSubheadline
            color: CVTheme.secondary
        }
        Text {
            objectName: "permanentWarning"
            textFormat: Text.PlainText
            visible: section.warning
            text: L10n.string("cleanup.confirm.empty_warn")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: CVTheme.fontSubheadline
            font.weight: Font.Medium
            color: CVTheme.warning
        }
        Rectangle {
            width: parent.width
            height: pathColumn.implicitHeight + 2 * CVTheme.spacingStandard
            radius: CVTheme.radiusField
            color: CVTheme.surface
            border.width: CVTheme.hairline
            border.color: CVTheme.subtleBorder
            Column {
                id: pathColumn
                x: CVTheme.spacingStandard
                y: CVTheme.spacingStandard
                width: parent.width - 2 * CVTheme.spacingStandard
                // The path rows' own spacing.
                spacing: CVTheme.spacingNarrow
                Repeater {
                    model: section.shownPaths
                    Item {
                        id: pathRow
                        required property string modelData
                        required property int index
                        readonly property string path: section.paths[index] || ""
                        objectName: "pathRow"
                        width: pathColumn.width
                        height: pathText.implicitHeight + 2 * CVTheme.spacingHairline
                        // Reachable by keyboard for its context menu; Return still confirms.
                        activeFocusOnTab: true
                        onActiveFocusChanged: if (activeFocus) sheet.scrollToShow(pathRow)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData
                        Accessible.description: path !== modelData ? path : ""
                        Keys.onPressed: event => {
                            if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
                                sheet.openPathMenuFrom(pathRow)
                                event.accepted = true
                            }
                        }
                        CVRowHover { cornerRadius: CVTheme.radiusSmall }
                        CVFocusRing {
                            outset: 0
                            cornerRadius: CVTheme.radiusSmall
                        }
                        Text {
                            id: pathText
                            x: CVTheme.spacingCompact
                            y: CVTheme.spacingHairline
                            width: parent.width - 2 * CVTheme.spacingCompact
                            text: pathRow.modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: CVTheme.fontSubheadline
                            font.weight: CVTheme.weightSubheadline
                            font.family: "monospace"
                            color: CVTheme.secondary
                            Accessible.ignored: true
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: point => sheet.openPathMenu(pathRow.path,
                                                                  parent, point.position.x,
                                                                  point.position.y)
                        }
                    }
                }
            }
        }
    }

    Text {
        id: titleText
        objectName: "sheetTitle"
        textFormat: Text.PlainText
        x: CVTheme.paddingSheet
        // The title's space above.
        y: 18
        width: parent.width - 2 * CVTheme.paddingSheet
        text: sheet.values?.title ?? ""
        wrapMode: Text.Wrap
        font.pixelSize: CVTheme.fontTitle3
        font.weight: Font.DemiBold
        color: CVTheme.label
    }

    Flickable {
        id: scroller
        objectName: "sheetScroller"
        x: CVTheme.paddingSheet
        y: titleText.y + titleText.height + CVTheme.spacingStandard
        width: parent.width - 2 * CVTheme.paddingSheet
        height: sheet.height - sheet.headerHeight - sheet.footerHeight
        contentHeight: sections.implicitHeight
        clip: true
        // Shown only when the paths do not fit; its room is kept either way.
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            id: scrollBar
            objectName: "sheetScrollBar"
            policy: scroller.contentHeight > scroller.height ? Controls.ScrollBar.AlwaysOn
                                                              : Controls.ScrollBar.AlwaysOff
        }

        Column {
            id: sections
            // Clear of the scroll bar.
            width: scroller.width - scrollBar.width - CVTheme.spacingTight
            spacing: CVTheme.spacingAmple
            bottomPadding: CVTheme.spacingRelaxed

            PathSection {
                objectName: "trashSection"
                visible: sheet.hasRevocable
                title: L10n.string("cleanup.confirm.section_trash")
                subtitle: sheet.values?.revocableSubtitle ?? ""
                paths: sheet.values?.revocablePaths ?? []
                shownPaths: sheet.values?.revocableShownPaths ?? []
            }
            PathSection {
                objectName: "permanentSection"
                visible: sheet.hasPermanent
                warning: true
                title: L10n.string("cleanup.confirm.section_empty")
                subtitle: sheet.values?.permanentSubtitle ?? ""
                paths: sheet.values?.permanentPaths ?? []
                shownPaths: sheet.values?.permanentShownPaths ?? []
            }
            Text {
                textFormat: Text.PlainText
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
        anchors.rightMargin: CVTheme.paddingControl
        y: divider.y + 1 + CVTheme.paddingControl
        spacing: CVTheme.spacingStandard
        bottomPadding: CVTheme.paddingControl

        CVButton {
            objectName: "cancelButton"
            title: L10n.string("common.cancel")
            onClicked: sheet.cancelled()
        }
        CVButton {
            id: confirmButton
            objectName: "confirmButton"
            kind: CVButton.Destructive
            title: sheet.values?.actionTitle ?? ""
            help: sheet.sizeSummary
            enabled: sheet.canConfirm
            onClicked: sheet.confirmed()
        }
    }
}

// One candidate of an open group on the AI tool cleanup page: its checkbox or state icon; title and
// state, tool and reason, date, model or worktree details and path; its size (or the tool's manage
// button); the reveal button; and its context menu. A cleaned candidate is dimmed and offers only
// the copy of its path.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Item {
    id: row

    // The page model's row value.
    required property aiToolCleanupRow candidate
    property AIToolCleanupPageModel pageModel
    readonly property bool ready: pageModel !== null
    readonly property bool cleaned: candidate.cleaned
    readonly property bool canChoose: ready && pageModel.canChoose

    // What the row shows besides its title, in reading order, as its checkbox tells it.
    readonly property string spokenDetails: new Array(
        candidate.showsStateTag ? candidate.stateText : "",
        candidate.statusLine, candidate.modifiedLine, candidate.modelLine,
        candidate.worktreeLine, candidate.shownPath,
        candidate.hasTool ? "" : candidate.sizeText
    ).filter(text => text !== "").join(L10n.string("a11y.joiner"))

    signal quickLookRequested(string path)

    objectName: "aitools.row." + candidate.id
    implicitHeight: content.implicitHeight + 20

    CVRowHover {
        cornerRadius: 0
    }

    // The menu's items, chosen when it opens.
    function menuEntries() {
        const entries = new Array()
        if (!row.cleaned) {
            if (row.candidate.canSelect && row.canChoose)
                entries.push({item: "select", title: L10n.string("context.toggle_select"),
                              symbol: "checkmark.square"})
            if (row.candidate.manageable && !row.pageModel.isCleaning)
                entries.push({item: "manage", title: L10n.string("aitools.manage"), symbol: "terminal"})
            entries.push({item: "reveal", title: L10n.string("diskmap.reveal"), symbol: "folder"})
            if (row.pageModel.pathExists(row.candidate.path))
                entries.push({item: "quickLook", title: L10n.string("context.quick_look"),
                              symbol: "eye"})
        }
        entries.push({item: "divider"})
        entries.push({item: "copyPath", title: L10n.string("common.copy_path"), symbol: "doc.on.doc"})
        return entries
    }

    function choose(item) {
        switch (item) {
        case "select": row.pageModel.toggleCandidate(row.candidate.id); break
        case "manage": row.pageModel.manage(row.candidate.id); break
        case "reveal": row.pageModel.reveal(row.candidate.path); break
        case "quickLook": row.quickLookRequested(row.candidate.path); break
        case "copyPath": CVSupport.copyPath(row.candidate.path); break
        }
    }

    function openMenu(x, y) {
        menu.entries = row.menuEntries()
        menu.popup(row, x, y)
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => row.openMenu(mouse.x, mouse.y)
    }

    CVSymbolMenu {
        id: menu
        objectName: "aitools.rowMenu"
        onChosen: entry => row.choose(entry.item)
    }

    Row {
        id: content
        x: 12
        y: 10
        width: row.width - 24
        spacing: CVTheme.spacingMedium
        opacity: row.cleaned ? 0.68 : 1

        Item {
            width: 28
            height: 28
            CVSymbol {
                visible: row.cleaned || !row.candidate.canSelect
                anchors.centerIn: parent
                symbol: row.cleaned ? "checkmark.circle.fill"
                                    : row.candidate.inUse ? "lock.fill" : "doc.text.magnifyingglass"
                size: CVTheme.fontCaption
                color: row.cleaned ? CVTheme.success
                                   : row.candidate.inUse ? CVTheme.warning : CVTheme.secondary
                Accessible.ignored: true
            }
            CVCheckbox {
                objectName: "aitools.toggle." + row.candidate.id
                visible: !row.cleaned && row.candidate.canSelect
                anchors.centerIn: parent
                title: row.candidate.title
                isOn: row.candidate.selected
                enabled: row.canChoose
                Accessible.description: row.spokenDetails
                onToggled: row.pageModel.toggleCandidate(row.candidate.id)
            }
        }

        Column {
            id: texts
            width: content.width - 28 - trailing.width - reveal.width - 3 * 10 - 4
            spacing: CVTheme.spacingTight

            Row {
                width: texts.width
                spacing: 7 // no spacing token is 7
                Text {
                    id: title
                    width: Math.min(implicitWidth, texts.width - tag.width - stateText.width - 7)
                    elide: Text.ElideMiddle
                    textFormat: Text.PlainText
                    text: row.candidate.title
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: Font.Medium
                    color: row.cleaned ? CVTheme.secondary : CVTheme.label
                }
                CVTag {
                    id: tag
                    visible: row.cleaned
                    width: visible ? implicitWidth : 0
                    anchors.verticalCenter: title.verticalCenter
                    text: row.candidate.cleanedText
                    tone: CVTag.Success
                }
                Text {
                    id: stateText
                    objectName: "aitools.state"
                    visible: row.candidate.showsStateTag
                    width: visible ? implicitWidth : 0
                    anchors.baseline: title.baseline
                    textFormat: Text.PlainText
                    text: row.candidate.stateText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: CVTheme.fontCaption2
                    font.weight: Font.DemiBold
                    color: row.candidate.stateTone === CVTone.Success ? CVTheme.success
                         : row.candidate.stateTone === CVTone.Warning ? CVTheme.warning
                                                                      : CVTheme.secondary
                }
            }
            Text {
                objectName: "aitools.status"
                width: texts.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: row.candidate.statusLine
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: CVTheme.fontCaption
                color: CVTheme.secondary
            }
            Repeater {
                model: [row.candidate.modifiedLine, row.candidate.modelLine,
                        row.candidate.worktreeLine]
                delegate: Text {
                    required property string modelData
                    visible: modelData !== ""
                    width: texts.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: modelData
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: CVTheme.fontCaption2
                    color: CVTheme.secondary
                }
            }
            // Cut in the middle: the folder and the name stay in view, the whole path is the tip.
            Text {
                objectName: "aitools.path"
                width: texts.width
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                text: row.candidate.shownPath
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: CVTheme.fontCaption2
                color: CVTheme.tertiary
                CleanupHelpTip {
                    text: row.candidate.path
                }
            }
        }

        Column {
            id: trailing
            spacing: CVTheme.spacingHairline
            Text {
                objectName: "aitools.size"
                visible: !row.candidate.hasTool
                anchors.right: parent.right
                textFormat: Text.PlainText
                text: row.candidate.sizeText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: CVTheme.fontCaption
                color: row.cleaned ? CVTheme.tertiary : CVTheme.secondary
            }
            Text {
                visible: !row.candidate.hasTool && row.candidate.fullSizeText !== ""
                anchors.right: parent.right
                textFormat: Text.PlainText
                text: row.candidate.fullSizeText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: CVTheme.fontCaption2
                color: CVTheme.tertiary
            }
            CVButton {
                objectName: "aitools.manage." + row.candidate.id
                visible: row.candidate.manageable
                title: L10n.string("aitools.manage")
                enabled: row.ready && !row.pageModel.isCleaning
                onClicked: row.pageModel.manage(row.candidate.id)
            }
            Text {
                visible: row.candidate.hasTool && !row.candidate.manageable
                anchors.right: parent.right
                textFormat: Text.PlainText
                text: L10n.string("software.cleaned_badge")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: CVTheme.fontCaption
                font.weight: Font.DemiBold
                color: CVTheme.success
            }
        }

        CVPlainButton {
            id: reveal
            objectName: "aitools.reveal." + row.candidate.id
            visible: !row.cleaned
            width: visible ? 24 : 0
            height: 24
            title: L10n.format("aitools.reveal", [row.candidate.title])
            help: L10n.string("diskmap.reveal")
            onClicked: row.pageModel.reveal(row.candidate.path)
            CVSymbol {
                anchors.centerIn: parent
                symbol: "folder"
                size: CVTheme.fontCaption
                color: CVTheme.secondary
            }
            CleanupHelpTip {
                text: L10n.string("diskmap.reveal")
            }
        }
    }
}

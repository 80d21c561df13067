// One group of the AI tool cleanup preview: its checkbox (or a display-only marker) with title and
// summary, the tool's conversation age picker or the group's eligible size, and the chevron that
// opens its candidate rows, shown 40 at a time.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Column {
    id: row

    required property aiToolCleanupGroup group
    property AIToolCleanupPageModel pageModel
    readonly property bool ready: pageModel !== null

    signal quickLookRequested(string path)

    objectName: "aitools.group." + group.id

    Item {
        id: header
        width: row.width
        implicitHeight: Math.max(56, Math.max(leading.implicitHeight, trailing.implicitHeight) + 20)

        Row {
            id: leading
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - 28 - trailing.width - 5 - 10
            spacing: CVTheme.spacingMedium

            CVCheckbox {
                id: checkbox
                objectName: "aitools.selectGroup." + row.group.id
                visible: !row.group.displayOnly
                anchors.verticalCenter: parent.verticalCenter
                title: row.group.checkboxTitle
                isOn: row.group.checked
                enabled: row.ready && row.pageModel.canChoose
                onToggled: row.pageModel.toggleGroup(row.group.id)
            }
            Item {
                visible: row.group.displayOnly
                width: 28
                height: 28
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: row.group.markerLabel
                CVSymbol {
                    anchors.centerIn: parent
                    symbol: row.group.symbol
                    size: CVTheme.fontCaption
                    color: CVTheme.tertiary
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: leading.width - 28 - 10
                spacing: CVTheme.spacingTight
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: row.group.title
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }
                Text {
                    objectName: "aitools.groupSummary"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: row.group.summary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: CVTheme.fontCaption
                    color: CVTheme.secondary
                }
            }
        }

        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: CVTheme.paddingRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: CVTheme.spacingMedium

            AIToolCleanupAgePicker {
                visible: row.group.hasAgePicker
                anchors.verticalCenter: parent.verticalCenter
                age: row.group.age
                ages: row.group.ages
                label: row.group.ageLabel
                enabled: row.ready && row.pageModel.isPreviewPhase
                onChosen: age => row.pageModel.setAge(row.group.id, age)
            }
            Text {
                objectName: "aitools.eligible"
                visible: row.group.showsEligible
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: row.group.eligibleText
                font.pixelSize: CVTheme.fontCallout
                font.weight: Font.Medium
                color: row.group.eligibleZero ? CVTheme.secondary : CVTheme.label
                Accessible.name: row.group.eligibleLabel
                CleanupHelpTip {
                    text: L10n.string("aitools.eligible_help")
                }
            }
            CVPlainButton {
                objectName: "aitools.details." + row.group.id
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 28
                title: row.group.detailsLabel
                onClicked: row.pageModel.toggleExpanded(row.group.id)
                CVSymbol {
                    anchors.centerIn: parent
                    symbol: row.group.expanded ? "chevron.up" : "chevron.down"
                    size: CVTheme.fontCaption
                    color: CVTheme.secondary
                }
            }
        }
    }

    AIToolCleanupDivider {
        visible: row.group.expanded
        width: row.width
    }

    Text {
        objectName: "aitools.groupEmpty"
        visible: row.group.expanded && row.group.emptyText !== ""
        width: row.width
        padding: CVTheme.paddingRow
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: row.group.emptyText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: CVTheme.fontCaption
        color: CVTheme.secondary
    }

    Repeater {
        objectName: "aitools.rows." + row.group.id
        model: row.group.expanded ? row.group.rows : []
        delegate: Column {
            id: entry
            required property aiToolCleanupRow modelData
            width: row.width
            AIToolCleanupCandidateRow {
                width: row.width
                candidate: entry.modelData
                pageModel: row.pageModel
                onQuickLookRequested: path => row.quickLookRequested(path)
            }
            AIToolCleanupDivider {
                visible: entry.modelData.divider
                width: row.width
            }
        }
    }

    CVPlainButton {
        objectName: "aitools.showMore." + row.group.id
        visible: row.group.expanded && row.group.moreCount > 0
        title: row.group.moreText
        onClicked: row.pageModel.showMore(row.group.id)
        Text {
            padding: CVTheme.spacingMedium
            textFormat: Text.PlainText
            text: row.group.moreText
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.accent
            Accessible.ignored: true
        }
    }

    AIToolCleanupDivider {
        visible: !row.group.isLast
        width: row.width
    }
}

// One data section of the AI tool cleanup preview: its title, its issues and the card of its
// groups, a divider between two groups.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Column {
    id: sectionView

    required property aiToolCleanupSection section
    property AIToolCleanupPageModel pageModel

    signal quickLookRequested(string path)

    objectName: "aitools.section." + sectionView.section.id
    spacing: CVTheme.spacingStandard

    Text {
        width: Math.min(implicitWidth, sectionView.width - 16)
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: sectionView.section.title
        Accessible.role: Accessible.Heading
        Accessible.name: text
        font.pixelSize: CVTheme.fontSubheadline
        font.weight: Font.DemiBold
        color: CVTheme.label
    }

    Repeater {
        model: sectionView.section.issues
        delegate: AIToolCleanupIssueLine {
            required property aiToolCleanupIssue modelData
            width: sectionView.width
            issue: modelData
        }
    }

    Rectangle {
        width: sectionView.width
        height: groups.implicitHeight
        radius: CVTheme.radiusCard
        color: CVTheme.surface
        visible: sectionView.section.groups.length > 0

        Column {
            id: groups
            width: parent.width
            Repeater {
                model: sectionView.section.groups
                delegate: AIToolCleanupGroupRow {
                    required property aiToolCleanupGroup modelData
                    width: groups.width
                    group: modelData
                    pageModel: sectionView.pageModel
                    onQuickLookRequested: path => sectionView.quickLookRequested(path)
                }
            }
        }
    }
}

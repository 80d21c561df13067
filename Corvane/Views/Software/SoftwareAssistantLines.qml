// The assistant's lines above the application rows: its error, the review to open and the
// preview actions, as the header of the application list. A list showing its top keeps showing
// them as they appear or grow.
import QtQuick
import Corvane

Column {
    id: lines

    readonly property SoftwareList list: lines.ListView.view as SoftwareList
    readonly property SoftwarePageModel pageModel: lines.list ? lines.list.pageModel : null

    width: lines.list ? lines.list.width - lines.list.leftMargin - lines.list.rightMargin : 0
    onYChanged: {
        if (lines.list && lines.list.showsTop)
            lines.list.contentY = lines.y - lines.list.topMargin
    }
    spacing: CVTheme.spacingRelaxed
    bottomPadding: lines.visible && lines.height > 0 ? CVTheme.spacingRelaxed : 0
    Text {
        objectName: "software.aiError"
        visible: text !== ""
        x: CVTheme.spacingHairline
        width: parent.width - 2 * CVTheme.spacingHairline
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: lines.pageModel ? lines.pageModel.aiError : ""
        font.pixelSize: CVTheme.fontSubheadline
        color: CVTheme.warning
    }
    Column {
        visible: review.text !== ""
        width: parent.width
        spacing: CVTheme.spacingCompact
        CVDisclosureButton {
            objectName: "software.aiReview"
            width: parent.width
            implicitHeight: 24
            title: L10n.string("common.ai_review")
            expanded: lines.pageModel !== null && lines.pageModel.showAIReview
            onToggled: open => lines.pageModel.showAIReview = open
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingCompact
                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: lines.pageModel !== null && lines.pageModel.showAIReview ? "chevron.down" : "chevron.right"
                    size: 10
                    color: CVTheme.tertiary
                }
                Text {
                    textFormat: Text.PlainText
                    text: L10n.string("common.ai_review")
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: Font.Medium
                    color: CVTheme.label
                }
            }
        }
        CVAIResultCard {
            id: review
            visible: lines.pageModel !== null && lines.pageModel.showAIReview
            width: parent.width
            text: lines.pageModel ? lines.pageModel.aiNarrative : ""
        }
    }
    SoftwarePreviewActions {
        objectName: "software.previewActions"
        visible: actions.length > 0
        width: parent.width
        topPadding: CVTheme.spacingHairline
        bottomPadding: CVTheme.spacingHairline
        actions: lines.pageModel ? lines.pageModel.previewActions : []
        onTapped: path => lines.pageModel.openPreview(path)
    }
}

// The last row of a category of the cleanup preview that lists only some of its items: one button
// across the card that lists more of them.
import QtQuick
import Corvane

Item {
    id: moreRow

    required property var row
    required property CleanupPageModel model

    objectName: "more." + moreRow.row.category
    // The more button's vertical padding; no spacing token is 9.
    readonly property real padding: 9
    implicitHeight: moreText.implicitHeight + 2 * padding + CVTheme.radiusCard

    Rectangle {
        width: parent.width
        height: parent.height - CVTheme.radiusCard
        color: CVTheme.surface
        radius: CVTheme.radiusCard
        Rectangle { width: parent.width; height: CVTheme.radiusCard; color: CVTheme.surface }
    }
    // The whole row takes the click.
    CVPlainButton {
        objectName: "moreButton"
        width: parent.width
        height: parent.height - CVTheme.radiusCard
        cornerRadius: CVTheme.radiusCard
        title: moreRow.row.title
        onClicked: moreRow.model.showMore(moreRow.row.category, moreRow.row.limit)
        Text {
            id: moreText
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            y: moreRow.padding
            text: moreRow.row.title
            font.pixelSize: CVTheme.fontSubheadline
            font.weight: Font.Medium
            color: CVTheme.accent
            Accessible.ignored: true
        }
    }
}

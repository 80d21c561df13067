// The caution note of one category of the cleanup preview, under its header; the last row of a
// card ends it with rounded corners.
import QtQuick
import Corvane

Item {
    id: caution

    required property var row

    readonly property bool ends: caution.row.endsCard

    implicitHeight: cautionText.implicitHeight + CVTheme.spacingCompact + 1
                    + (ends ? CVTheme.radiusCard : 0)

    Rectangle {
        width: parent.width
        height: parent.height - (caution.ends ? CVTheme.radiusCard : 0)
        color: CVTheme.surface
        radius: caution.ends ? CVTheme.radiusCard : 0
    }
    Text {
        id: cautionText
        objectName: "cautionText"
        x: CVTheme.paddingRow
        width: parent.width - 2 * CVTheme.paddingRow
        text: caution.row.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        // The caution note's own size, between two text styles.
        font.pointSize: CVSupport.pointSize(10.5)
        color: CVTheme.secondary
    }
    CVRowSeparator {
        y: cautionText.implicitHeight + CVTheme.spacingCompact
        width: parent.width
    }
}

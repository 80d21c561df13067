// A titled, determinate progress line: the title on one line, the percentage at the trailing
// end, and a bar in the accent colour. `value` is the fraction done; one that is not finite
// counts as 0, others are clamped to 0...1, and the percentage is truncated ("99%" at 0.999).
// Screen readers meet one progress bar named by the title, described by the percentage and with
// the percentage as its value.
import QtQuick
import Corvane

Item {
    id: view

    property real value: 0
    property string title

    readonly property real fraction: CVSupport.workProgressFraction(value)
    readonly property string percentage: CVSupport.percentage(value)

    implicitWidth: titleText.implicitWidth + CVTheme.spacingStandard + percentageText.implicitWidth
    implicitHeight: header.height + CVTheme.spacingCompact + bar.height

    Accessible.role: Accessible.ProgressBar
    Accessible.name: title
    Accessible.description: percentage

    // The fraction shown, as screen readers read a progress bar's value (they speak it as a
    // percentage of the range).
    CVAccessibleValue {
        value: view.fraction
        minimum: 0
        maximum: 1
    }

    Item {
        id: header
        width: parent.width
        height: Math.max(titleText.implicitHeight, percentageText.implicitHeight)

        Text {
            id: titleText
            objectName: "progressTitle"
            anchors.left: parent.left
            anchors.right: percentageText.left
            anchors.rightMargin: CVTheme.spacingStandard
            anchors.verticalCenter: parent.verticalCenter
            text: view.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontCallout
            font.weight: Font.Medium
            color: CVTheme.label
            Accessible.ignored: true
        }

        Text {
            id: percentageText
            objectName: "progressPercentage"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: view.percentage
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCallout
            font.weight: Font.Medium
            color: CVTheme.label
            Accessible.ignored: true
        }
    }

    Rectangle {
        id: bar
        objectName: "progressTrack"
        y: header.height + CVTheme.spacingCompact
        width: parent.width
        height: 6
        radius: CVTheme.radiusBar
        color: CVTheme.surfaceInset

        Rectangle {
            objectName: "progressFill"
            width: parent.width * view.fraction
            height: parent.height
            radius: CVTheme.radiusBar
            color: CVTheme.accent
        }
    }
}

// A small capsule label: the text in 10-point semibold, coloured by `tone`, on a `surfaceInset`
// capsule that is the same for every tone.
import QtQuick
import Corvane

Item {
    id: tag

    enum Tone { Neutral, Accent, Warning, Success }

    property string text
    property int tone: CVTag.Neutral

    readonly property color toneColor: tone === CVTag.Accent ? CVTheme.accent
        : tone === CVTag.Warning ? CVTheme.warning
        : tone === CVTag.Success ? CVTheme.success
        : CVTheme.secondary

    implicitWidth: label.implicitWidth + 2 * CVTheme.spacingCompact
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    implicitHeight: label.implicitHeight + 2 * CVTheme.spacingHairline

    Rectangle {
        objectName: "tagCapsule"
        anchors.fill: parent
        radius: height / 2
        color: CVTheme.surfaceInset
    }

    Text {
        id: label
        objectName: "tagText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, tag.width - 2 * CVTheme.spacingCompact)
        text: tag.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: CVTheme.fontCaption
        font.weight: Font.DemiBold
        color: tag.toneColor
        Accessible.ignored: true
    }
}

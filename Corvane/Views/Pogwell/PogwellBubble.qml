// The pet's speech bubble: one line verbatim, on one line at its measured width when it fits the
// cap, else wrapped into at most six lines at the cap, centred. It keeps its own size inside the
// frame it is put in, and takes no clicks: they reach whatever lies beneath.
import QtQuick
import Corvane

Item {
    id: bubble

    required property var overlayModel
    property string line: ""
    property bool reduceTransparency: CVTheme.reduceTransparency

    // Depends on the stored window width, so it follows a resize.
    readonly property pogwellBubbleText layout: {
        bubble.overlayModel.windowSize
        return bubble.overlayModel.bubbleText(metrics.advanceWidth)
    }
    readonly property alias label: label

    implicitWidth: label.width + 28
    implicitHeight: label.height + 18
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: L10n.format("pogwell.a11y.says", [L10n.string("pet.skin.knight"), bubble.line])

    TextMetrics {
        id: metrics
        font: label.font
        text: bubble.line
    }

    PogwellShadow {
        cornerRadius: CVTheme.radiusCard
        blur: 8
        offsetY: 3
        strength: 0.12
    }

    Rectangle {
        objectName: "bubbleFill"
        anchors.fill: parent
        radius: CVTheme.radiusCard
        color: bubble.reduceTransparency ? CVTheme.surface : Qt.alpha(CVTheme.surface, 0.86)
        border.width: CVTheme.hairline
        border.color: CVTheme.subtleBorder
    }

    Text {
        id: label
        objectName: "bubbleText"
        x: 14
        y: 9
        width: Math.ceil(bubble.layout.width)
        text: bubble.line
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: bubble.layout.lineLimit
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: CVTheme.fontCallout
        font.weight: Font.Medium
        color: CVTheme.label
        Accessible.ignored: true
    }
}

// A segmented picker 140 points wide: one segment per title of `options`, the `current` one
// filled with the accent. Choosing another emits `picked(index)`; the owner sets `current`.
// Assistive technologies see a group of radio buttons, the current one checked; Left and Right
// move the focus between segments.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Rectangle {
    id: picker

    property var options: []
    property int current: 0
    property string accessibleName
    signal picked(int index)

    // 140 points, wider when the longest title and its 8-point margins need more.
    implicitWidth: Math.max(140, 2 + options.length
                                * (Math.ceil(Math.max(0, ...options.map(title => metrics.advanceWidth(title))))
                                   + 16))
    implicitHeight: 22
    width: implicitWidth
    height: implicitHeight
    radius: CVTheme.radiusControl
    color: CVTheme.surfaceInset
    border.width: CVTheme.increasedContrast ? CVTheme.lineRegular : CVTheme.hairline
    border.color: CVTheme.border
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName

    CVFocusGroup {
        id: arrows
        repeater: segments
    }

    FontMetrics {
        id: metrics
        font.pixelSize: CVTheme.fontCaption
    }

    Row {
        anchors.fill: parent
        anchors.margins: CVTheme.spacingPixel
        Repeater {
            id: segments
            model: picker.options
            delegate: CVPlainButton {
                id: segment
                required property string modelData
                required property int index
                objectName: "segment" + index
                width: (picker.width - 2) / Math.max(1, picker.options.length)
                height: picker.height - 2
                title: modelData
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: index === picker.current
                Keys.onLeftPressed: arrows.move(index, -1)
                Keys.onRightPressed: arrows.move(index, 1)
                onClicked: if (index !== picker.current) picker.picked(index)

                Rectangle {
                    anchors.fill: parent
                    radius: picker.radius - 1
                    color: segment.index === picker.current ? CVTheme.accent : "transparent"
                }
                Text {
                    objectName: "segmentTitle"
                    anchors.centerIn: parent
                    width: parent.width - 16
                    horizontalAlignment: Text.AlignHCenter
                    text: segment.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: CVTheme.fontCaption
                    color: segment.index === picker.current ? "white" : CVTheme.label
                }
            }
        }
    }
}

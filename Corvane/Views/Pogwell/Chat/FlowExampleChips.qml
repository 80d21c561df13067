// The example prompts of the chat's empty state in two fixed rows: the first two prompts, then
// all the others; a row never wraps. Pressing a chip emits `picked` with its prompt text.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Column {
    id: strip

    // [{label, text}] in display order.
    property var phrases: []

    readonly property var rows: PogwellChatRules.chipRows(phrases)

    signal picked(string text)

    spacing: CVTheme.spacingCompact

    Repeater {
        model: strip.rows

        Row {
            id: chipRow
            required property var modelData
            required property int index
            objectName: "chipRow" + index
            spacing: CVTheme.spacingCompact

            Repeater {
                model: chipRow.modelData

                CVPlainButton {
                    id: chip
                    required property var modelData
                    objectName: "chip_" + modelData.label
                    title: modelData.label
                    help: modelData.text
                    cornerRadius: height / 2
                    width: chipLabel.implicitWidth + 20
                    height: chipLabel.implicitHeight + 10
                    onClicked: strip.picked(modelData.text)

                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Qt.rgba(CVTheme.accent.r, CVTheme.accent.g, CVTheme.accent.b, 0.12)
                    }

                    Text {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: chip.modelData.label
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontSubheadline
                        font.weight: Font.Medium
                        color: CVTheme.accent
                    }

                    HoverHandler {
                        id: chipHover
                    }

                    Controls.ToolTip {
                        visible: chipHover.hovered
                        delay: 600
                        text: chip.modelData.text
                    }
                }
            }
        }
    }
}

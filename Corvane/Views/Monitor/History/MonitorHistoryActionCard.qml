// One quit recorded against the shown event: whom it was for, its outcome and time, the
// before/after comparison (or why there is none) and what the comparison covers.
import QtQuick
import Corvane

CVCard {
    id: card

    required property var record

    padding: CVTheme.spacingRelaxed

    Column {
        width: parent.width
        spacing: CVTheme.spacingStandard

        Text {
            objectName: "actionTitle"
            width: parent.width
            text: card.record.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontHeadline
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Text {
            objectName: "actionOutcome"
            width: parent.width
            text: card.record.outcome
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.label
        }

        Text {
            text: card.record.time
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.label
        }

        Repeater {
            model: [{label: L10n.string("history.cpu"), value: card.record.cpu},
                    {label: L10n.string("history.disk_rate"), value: card.record.disk}]
                   .filter(line => line.value !== "")
            delegate: Item {
                id: recordLine
                required property var modelData
                width: parent.width
                height: valueText.implicitHeight
                Text {
                    text: recordLine.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontBody
                    color: CVTheme.secondary
                }
                Text {
                    id: valueText
                    anchors.right: parent.right
                    text: recordLine.modelData.value
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontBody
                    color: CVTheme.label
                }
            }
        }

        Text {
            objectName: "comparisonMissing"
            visible: card.record.missing
            width: parent.width
            text: L10n.string("history.comparison_missing")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.label
        }

        Text {
            visible: card.record.natural
            width: parent.width
            text: L10n.string("history.natural_recovery")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }

        Text {
            width: parent.width
            text: L10n.string("history.comparison_scope")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.secondary
        }
    }
}

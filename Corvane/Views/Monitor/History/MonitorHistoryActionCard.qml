// One quit recorded against the shown event: whom it was for, its outcome and time, the
// before/after comparison (or why there is none) and what the comparison covers.
import QtQuick
import Corvane

CVCard {
    id: card

    required property monitorHistoryAction record

    padding: CVTheme.spacingRelaxed

    // A compared reading: its name, and before → after at the right.
    component RecordLine: Item {
        id: recordLine
        property string label
        property string value
        width: parent ? parent.width : 0
        height: valueText.implicitHeight
        Text {
            text: recordLine.label
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }
        Text {
            id: valueText
            anchors.right: parent.right
            text: recordLine.value
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.label
        }
    }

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
            text: card.record.outcomeText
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

        RecordLine {
            visible: card.record.cpu !== ""
            label: L10n.string("history.cpu")
            value: card.record.cpu
        }

        RecordLine {
            visible: card.record.disk !== ""
            label: L10n.string("history.disk_rate")
            value: card.record.disk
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

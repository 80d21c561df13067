// The card of the last cleaning run on the AI tool cleanup page: what went to the Trash and, when
// anything failed, a collapsed list of the first 20 failures.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Rectangle {
    id: card

    property AIToolCleanupPageModel model
    property bool showsFailures: false
    readonly property bool hasErrors: model !== null && model.resultHasErrors

    implicitHeight: column.implicitHeight + 24
    radius: CVTheme.radiusSheet
    color: CVTheme.surface

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: CVTheme.spacingStandard

        Row {
            spacing: CVTheme.spacingCompact
            CVSymbol {
                objectName: "aitools.resultSymbol"
                anchors.verticalCenter: parent.verticalCenter
                symbol: card.hasErrors ? "info.circle" : "checkmark.circle"
                size: CVTheme.fontCallout
                color: card.hasErrors ? CVTheme.warning : CVTheme.success
            }
            Text {
                objectName: "aitools.resultTitle"
                textFormat: Text.PlainText
                text: card.model ? card.model.resultTitle : ""
                font.pixelSize: CVTheme.fontCallout
                font.weight: Font.Medium
                color: CVTheme.label
            }
        }

        CVDisclosureButton {
            id: disclosure
            objectName: "aitools.failures"
            visible: card.hasErrors
            width: column.width
            height: 24
            title: card.model ? card.model.failuresTitle : ""
            expanded: card.showsFailures
            onToggled: open => card.showsFailures = open

            Row {
                spacing: CVTheme.spacingCompact
                anchors.verticalCenter: parent.verticalCenter
                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: card.showsFailures ? "chevron.down" : "chevron.right"
                    size: CVTheme.fontCaption
                    color: CVTheme.secondary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: disclosure.title
                    font.pixelSize: CVTheme.fontCaption
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }
            }
        }

        Column {
            visible: card.hasErrors && card.showsFailures
            width: column.width
            spacing: CVTheme.spacingHairline
            Repeater {
                objectName: "aitools.failureLines"
                model: card.model ? card.model.failures : []
                delegate: TextEdit {
                    required property string modelData
                    width: column.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: modelData
                    font.pixelSize: CVTheme.fontCaption
                    color: CVTheme.secondary
                }
            }
        }
    }
}

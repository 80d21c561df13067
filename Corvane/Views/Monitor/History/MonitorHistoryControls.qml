// The history tab's control card: the recording switch and the mark button (side by side while
// they fit, else stacked), the explanation, and the retention choice with the clear button.
import QtQuick
import Corvane

CVCard {
    id: card

    required property MonitorHistoryPaneModel model
    readonly property bool sideBySide: recordSwitch.implicitWidth + 12 + markButton.implicitWidth
                                       <= width - 2 * padding

    padding: CVTheme.spacingRelaxed

    Column {
        width: parent.width
        spacing: CVTheme.spacingMedium

        Item {
            width: parent.width
            height: card.sideBySide ? Math.max(recordSwitch.height, markButton.height)
                                    : recordSwitch.height + 10 + markButton.height

            CVSwitch {
                id: recordSwitch
                objectName: "monitor.history.record"
                showsTitle: true
                title: L10n.string("history.record")
                on: card.model.recording
                enabled: card.model.ready
                onToggled: on => card.model.setRecording(on)
            }

            CVButton {
                id: markButton
                objectName: "monitor.history.mark"
                x: card.sideBySide ? parent.width - width : 0
                y: card.sideBySide ? 0 : recordSwitch.height + 10
                title: L10n.string("history.mark")
                symbol: "flag"
                enabled: card.model.recording
                onClicked: card.model.mark()
            }
        }

        Text {
            width: parent.width
            text: L10n.string("history.explanation")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.secondary
        }

        Item {
            width: parent.width
            height: Math.max(retentionRow.height, clearButton.height)

            Row {
                id: retentionRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingStandard

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.string("history.retention")
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontBody
                    color: CVTheme.secondary
                }

                MonitorHistoryCapsule {
                    objectName: "retentionSegmented"
                    anchors.verticalCenter: parent.verticalCenter
                    name: L10n.string("history.retention")
                    options: [{value: 6, title: L10n.format("history.hours", [6])},
                              {value: 24, title: L10n.format("history.hours", [24])},
                              {value: 72, title: L10n.format("history.hours", [72])}]
                    current: card.model.retentionHours
                    onPicked: value => card.model.setRetention(value)
                }
            }

            CVButton {
                id: clearButton
                objectName: "clearHistory"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                title: L10n.string("history.clear")
                enabled: card.model.clearEnabled
                onClicked: card.model.requestClear()
            }
        }
    }
}

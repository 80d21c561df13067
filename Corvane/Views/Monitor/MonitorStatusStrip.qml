// The dashboard's status strip: whether the line is live or the assistant's summary, the button
// that asks the assistant (only with a working configuration, read at each redraw), the line
// itself (the published line while the readings are fresh, else the rule line of now) and the
// note shown while a summary is out of date. A change of the interface language while it shows
// turns the line into the new language.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: strip

    property MonitorDashboardModel model
    property var statusLine: MonitorAIAssist
    readonly property bool usedAI: statusLine.dashUsedAI
    readonly property bool loading: statusLine.isDashLoading
    // Read again whenever the strip redraws: the line, the readings or the flags change.
    readonly property bool aiConfigured: {
        void statusLine.dashLine
        void statusLine.isDashLoading
        void (model ? model.ruleLine : "")
        return statusLine.aiConfigured()
    }
    readonly property string shownLine: statusLine.dashLine !== "" && model && model.statusFresh
                                        ? statusLine.dashLine : (model ? model.ruleLine : "")

    Connections {
        target: L10n
        function onLanguageChanged() { strip.statusLine.languageChanged() }
    }

    implicitHeight: column.implicitHeight + 24
    radius: CVTheme.radiusCard
    color: CVTheme.surfaceInset

    Column {
        id: column
        x: 12
        y: 12
        width: strip.width - 24
        spacing: CVTheme.spacingCompact

        Item {
            width: parent.width
            height: Math.max(header.implicitHeight, askButton.visible ? askButton.height : 0)

            Row {
                id: header
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingCompact

                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: strip.usedAI ? "sparkles" : "gauge.with.dots.needle.67percent"
                    size: 11
                    weight: Font.DemiBold
                    color: CVTheme.secondary
                }

                Text {
                    objectName: "statusKind"
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.string(strip.usedAI ? "monitor.ai_review" : "monitor.live")
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: Font.DemiBold
                    color: CVTheme.secondary
                }

                Controls.BusyIndicator {
                    objectName: "statusBusy"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: strip.loading
                    running: visible
                    implicitWidth: 14
                    implicitHeight: 14
                    padding: 0
                }
            }

            CVButton {
                id: askButton
                objectName: "askAssistant"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: strip.aiConfigured
                enabled: !strip.loading
                title: L10n.string("monitor.ai.scan")
                onClicked: strip.statusLine.refreshDashboard(true, true)
            }
        }

        CVAIClampedText {
            objectName: "statusLine"
            width: parent.width
            maxHeight: 72
            scrollName: L10n.string("monitor.live")
            text: strip.shownLine
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.label
        }

        Text {
            objectName: "staleNote"
            width: parent.width
            visible: strip.statusLine.dashStaleNote !== ""
            text: strip.statusLine.dashStaleNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontFootnote
            color: CVTheme.tertiary
        }
    }
}

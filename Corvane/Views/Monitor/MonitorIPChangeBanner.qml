// The public address change notice at the top of the network tab: a network symbol and "changed"
// title for the rule notice, sparkles and the assistant's title for a rewrite, the notice itself
// (at most 72 points high), and either a progress indicator while a rewrite runs or, with a
// working assistant configuration (read at each redraw), the button that asks for one.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: banner

    property var statusLine: MonitorAIAssist
    readonly property bool usedAI: statusLine.ipTipUsedAI
    readonly property bool loading: statusLine.isIPLoading
    readonly property bool aiConfigured: {
        void statusLine.ipTip
        void statusLine.isIPLoading
        return statusLine.aiConfigured()
    }

    implicitHeight: Math.max(column.implicitHeight, action.height) + 24
    radius: CVTheme.radiusCard
    color: CVTheme.surfaceInset

    CVSymbol {
        id: icon
        x: 12
        y: 13
        symbol: banner.usedAI ? "sparkles" : "network"
        size: 12
        weight: Font.DemiBold
        color: CVTheme.secondary
    }

    Column {
        id: column
        x: icon.x + icon.width + 8
        y: 12
        width: action.x - 8 - x
        spacing: CVTheme.spacingHairline

        Text {
            objectName: "ipTipTitle"
            width: parent.width
            text: L10n.string(banner.usedAI ? "monitor.ip.tip_ai" : "monitor.ip.tip_change")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontSubheadline
            font.weight: Font.DemiBold
            color: CVTheme.secondary
        }

        CVAIClampedText {
            objectName: "ipTip"
            width: parent.width
            maxHeight: 72
            scrollName: L10n.string(banner.usedAI ? "monitor.ip.tip_ai" : "monitor.ip.tip_change")
            text: banner.statusLine.ipTip
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.label
        }
    }

    Item {
        id: action
        x: banner.width - 12 - width
        y: 12
        width: busy.visible ? busy.width : askButton.visible ? askButton.width : 0
        height: busy.visible ? busy.height : askButton.visible ? askButton.height : 0

        Controls.BusyIndicator {
            id: busy
            objectName: "ipTipBusy"
            visible: banner.loading
            running: visible
            implicitWidth: 14
            implicitHeight: 14
            padding: 0
        }

        CVButton {
            id: askButton
            objectName: "ipTipAsk"
            visible: !banner.loading && banner.aiConfigured
            implicitHeight: 22
            title: L10n.string("monitor.ai.scan")
            onClicked: banner.statusLine.refreshIPTip(true)
        }
    }
}

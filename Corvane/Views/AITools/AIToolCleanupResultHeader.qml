// The result header at the top of the AI tool cleanup preview: the summary (what the last scan
// found, and the tools whose data is in use) and the actions (open the command-line tool list,
// rescan when no card offers it). Side by side when they fit, else stacked.
import QtQuick
import Corvane

Item {
    id: header

    property AIToolCleanupPageModel model
    readonly property bool fits: summary.implicitWidth + 8 + 10 + actions.implicitWidth <= width

    implicitHeight: fits ? Math.max(summary.implicitHeight, actions.implicitHeight)
                         : summary.implicitHeight + 8 + actions.implicitHeight

    Column {
        id: summary
        objectName: "aitools.resultSummary"
        width: header.fits ? implicitWidth : header.width
        anchors.verticalCenter: header.fits ? parent.verticalCenter : undefined
        spacing: CVTheme.spacingHairline

        Text {
            objectName: "aitools.summaryTitle"
            width: Math.min(implicitWidth, header.width)
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: header.model ? header.model.summaryTitle : ""
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font.pixelSize: CVTheme.fontSubheadline
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
        Text {
            objectName: "aitools.inUse"
            visible: text !== ""
            width: Math.min(implicitWidth, header.width)
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: header.model ? header.model.inUseLine : ""
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: CVTheme.fontCaption2
            color: CVTheme.secondary
        }
    }

    Row {
        id: actions
        spacing: CVTheme.spacingMedium
        x: header.fits ? header.width - width : 0
        y: header.fits ? (header.height - height) / 2 : summary.height + 8

        CVButton {
            objectName: "aitools.openCli"
            title: L10n.string("aitools.open_cli")
            symbol: "terminal"
            help: L10n.string("aitools.open_cli")
            enabled: header.model !== null && !header.model.isCleaning
            onClicked: header.model.openCliList()
        }
        CVButton {
            objectName: "aitools.scan"
            visible: header.model !== null && !header.model.showsScanActivity
            title: L10n.string("common.rescan")
            symbol: "arrow.clockwise"
            help: L10n.string("scan.card.rescan")
            Accessible.name: L10n.string("scan.card.rescan")
            enabled: header.model !== null && !header.model.isCleaning
            onClicked: header.model.startNewScan()
        }
    }
}

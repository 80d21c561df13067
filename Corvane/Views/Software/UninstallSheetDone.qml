// The uninstall sheet's outcome: the symbol and title of the outcome, and with a result what the
// application's own route did (and, when it failed, what its tool said), the moved count and
// bytes, where the bundle is, the failures (scrolling past 160 points), the data that was kept,
// and the buttons that open the Trash and show the bundle. Centred when it fits, scrolled when
// the sheet is too short for it.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: done

    property UninstallSheetModel model: null
    readonly property int outcome: model ? model.outcome : UninstallSheetModel.Failed
    readonly property color outcomeColor: outcome === UninstallSheetModel.Complete ? CVTheme.success
                                        : outcome === UninstallSheetModel.Partial ? CVTheme.warning
                                        : CVTheme.danger

    Flickable {
        id: scroller
        objectName: "doneScroller"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, outcomeColumn.height + 24)
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: scroller.contentHeight > scroller.height ? Controls.ScrollBar.AlwaysOn
                                                             : Controls.ScrollBar.AlwaysOff
        }

        Column {
            id: outcomeColumn
            y: Math.max(12, (scroller.height - height) / 2)
            width: scroller.width
            spacing: CVTheme.spacingAmple

            CVSymbol {
                objectName: "outcomeSymbol"
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: done.outcome === UninstallSheetModel.Complete ? "checkmark.circle.fill"
                      : done.outcome === UninstallSheetModel.Partial ? "exclamationmark.triangle.fill"
                      : "xmark.octagon.fill"
                size: 40
                color: done.outcomeColor
            }
            Text {
                objectName: "outcomeTitle"
                width: parent.width - 56
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: done.model ? done.model.outcomeTitle : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontSheetTitle
                font.weight: Font.DemiBold
                color: CVTheme.label
            }
            Text {
                objectName: "routeLine"
                visible: done.model !== null && done.model.routeLine !== ""
                width: parent.width - 56
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: done.model ? done.model.routeLine : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontCallout
                color: !done.model ? CVTheme.secondary
                     : done.model.routeTone === CVTone.Warning ? CVTheme.warning
                     : done.model.routeTone === CVTone.Success ? CVTheme.success : CVTheme.secondary
            }
            Text {
                objectName: "routeFailureDetail"
                visible: done.model !== null && done.model.routeFailureDetail !== ""
                width: parent.width - 56
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: done.model ? done.model.routeFailureDetail : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontCaption
                color: CVTheme.secondary
            }
            Text {
                objectName: "processedLine"
                visible: done.model !== null && done.model.hasResult
                width: parent.width - 56
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: done.model ? done.model.processedLine : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontBody
                color: CVTheme.secondary
            }
            Text {
                objectName: "bundleLine"
                visible: done.model !== null && done.model.hasResult && done.model.bundleLine !== ""
                width: parent.width - 56
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: done.model ? done.model.bundleLine : ""
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideMiddle
                font.pixelSize: CVTheme.fontCallout
                color: !done.model ? CVTheme.secondary
                     : done.model.bundleTone === CVTone.Warning ? CVTheme.warning
                     : done.model.bundleTone === CVTone.Success ? CVTheme.success : CVTheme.secondary
            }
            Flickable {
                id: errors
                objectName: "errorList"
                visible: done.model !== null && done.model.hasResult && done.model.errorEntries.length > 0
                width: parent.width
                height: visible ? Math.min(160, errorColumn.implicitHeight) : 0
                contentHeight: errorColumn.implicitHeight
                clip: true
                Controls.ScrollBar.vertical: Controls.ScrollBar {
                    policy: errors.contentHeight > errors.height ? Controls.ScrollBar.AlwaysOn
                                                                  : Controls.ScrollBar.AlwaysOff
                }
                Column {
                    id: errorColumn
                    x: 28
                    width: errors.width - 56
                    spacing: CVTheme.spacingCompact
                    Repeater {
                        model: done.model ? done.model.errorEntries : []
                        UninstallErrorRow {
                            id: errorRow
                            required property uninstallError modelData
                            width: errorColumn.width
                            entry: modelData
                            tint: CVTheme.warning
                            onRevealRequested: path => errorRow.revealUnavailable = !done.model.revealIfPresent(path)
                        }
                    }
                }
            }
            Column {
                visible: done.model !== null && done.model.keptLine !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: CVTheme.spacingCompact
                Text {
                    objectName: "keptLine"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: done.model ? done.model.keptLine : ""
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: Font.Medium
                    color: CVTheme.warning
                }
                CVButton {
                    objectName: "uninstall.showKept"
                    anchors.horizontalCenter: parent.horizontalCenter
                    title: L10n.string("uninstall.show_retained_data")
                    onClicked: done.model.revealKeptData()
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: CVTheme.spacingRelaxed
                CVButton {
                    objectName: "uninstall.openTrash"
                    title: L10n.string("uninstall.open_trash")
                    onClicked: done.model.openTrash()
                }
                CVButton {
                    objectName: "uninstall.showMain"
                    visible: done.model !== null && done.model.showsMain
                    title: L10n.string("uninstall.show_main")
                    onClicked: done.model.revealApp()
                }
            }
        }
    }
}

// The disk activity card: the machine's read and write rates and the busiest processes' rates
// while the activity reading is fresh, else a note that there is no reading; the scope note
// always last. Its model judges freshness again every 2 seconds from the card's making.
import QtQuick
import Corvane

CVCard {
    id: card

    property MonitorResourcePanesModel panes
    readonly property alias activity: activity

    padding: CVTheme.spacingRelaxed

    MonitorDiskActivityModel {
        id: activity
        panes: card.panes
    }

    component Figure: Column {
        property string label
        property string value
        spacing: CVTheme.spacingHairline
        Text {
            text: parent.label
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontSubheadline
            color: CVTheme.secondary
        }
        Text {
            objectName: "figureValue"
            text: parent.value
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontTitle3
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
    }

    Column {
        width: parent.width
        spacing: CVTheme.spacingMedium

        Text {
            text: L10n.string("history.disk_activity")
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontHeadline
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Row {
            objectName: "activityTotals"
            visible: activity.fresh
            spacing: CVTheme.spacingSection
            Figure {
                objectName: "readTotal"
                label: L10n.string("history.read")
                value: activity.read
            }
            Figure {
                objectName: "writeTotal"
                label: L10n.string("history.write")
                value: activity.write
            }
        }

        Repeater {
            model: activity.fresh ? activity.processes : []
            delegate: Item {
                id: activityLine
                required property monitorActivityProcess modelData
                objectName: "activityRow"
                width: parent.width
                height: Math.max(identity.implicitHeight, rate.implicitHeight)

                Column {
                    id: identity
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - rate.width - 12
                    spacing: CVTheme.spacingPixel
                    Text {
                        width: parent.width
                        text: activityLine.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pointSize: CVSupport.pointSize(12.5)
                        font.weight: Font.Medium
                        color: CVTheme.label
                    }
                    Text {
                        text: activityLine.modelData.pid
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontCaption
                        color: CVTheme.secondary
                    }
                }

                Text {
                    id: rate
                    objectName: "activityRate"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: activityLine.modelData.rate
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCallout
                    color: CVTheme.label
                }
            }
        }

        Text {
            objectName: "idleNote"
            visible: activity.fresh && activity.processes.length === 0
            text: L10n.string("history.disk_idle")
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.secondary
        }

        Text {
            objectName: "coverageNote"
            visible: activity.fresh
            width: parent.width
            text: activity.coverage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.secondary
        }

        Text {
            objectName: "unavailableNote"
            visible: !activity.fresh
            text: L10n.string("history.metric_unavailable")
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.secondary
        }

        Text {
            objectName: "scopeNote"
            width: parent.width
            text: L10n.string("history.io_scope")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.secondary
        }
    }
}

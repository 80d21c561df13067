// The sensors tab: a card each for fans, temperatures and other readings, those with readings
// only; without any reading one card that says whether the sensor source delivered nothing or
// could not be opened.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Column {
    id: pane

    property MonitorResourcePanesModel model
    readonly property monitorSensors sensors: pane.model ? pane.model.sensors : pane.emptyPane
    // What the pane shows without a model.
    property monitorSensors emptyPane
    readonly property bool empty: sensors.groups.length === 0

    spacing: CVTheme.spacingRelaxed

    Repeater {
        model: pane.sensors.groups
        delegate: MonitorSensorGroupCard {
            required property monitorSensorGroup modelData
            required property int index
            objectName: "sensorGroup_" + index
            width: pane.width
            group: modelData
        }
    }

    CVCard {
        objectName: "sensorsEmptyCard"
        visible: pane.empty
        width: pane.width
        padding: CVTheme.spacingRelaxed

        Column {
            width: parent.width
            topPadding: CVTheme.spacingRelaxed
            bottomPadding: CVTheme.spacingRelaxed
            spacing: CVTheme.spacingStandard

            CVSymbol {
                symbol: "thermometer.medium"
                size: 28
                color: CVTheme.secondary
            }
            Text {
                objectName: "emptyTitle"
                width: parent.width
                text: pane.sensors.emptyTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontTitle3
                font.weight: Font.DemiBold
                color: CVTheme.label
            }
            Text {
                objectName: "emptyBody"
                width: parent.width
                text: pane.sensors.emptyBody
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontBody
                color: CVTheme.secondary
            }
        }
    }
}

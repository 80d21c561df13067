// One group of the sensors tab (fans, temperatures or the rest): the title with the group's count
// and one row per reading, its name over group and key, and its value in the reading's colour.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

CVCard {
    id: card

    property monitorSensorGroup group

    padding: CVTheme.spacingRelaxed

    Column {
        id: lines
        width: parent.width
        spacing: CVTheme.spacingStandard

        CVSectionTitle {
            objectName: "groupTitle"
            width: parent.width
            title: card.group.title
            meta: card.group.count
        }

        Repeater {
            model: card.group.rows
            delegate: Column {
                id: sensorLine
                required property monitorSensor modelData
                objectName: "sensorRow_" + modelData.key
                width: lines.width

                Item {
                    width: parent.width
                    height: Math.max(names.implicitHeight, value.implicitHeight) + 6

                    CVRowHover {
                        cornerRadius: CVTheme.radiusChip
                    }

                    Column {
                        id: names
                        x: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - value.width - 16
                        spacing: CVTheme.spacingHairline
                        Text {
                            width: parent.width
                            text: sensorLine.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: CVTheme.fontBody
                            font.weight: Font.Medium
                            color: CVTheme.label
                        }
                        Text {
                            width: parent.width
                            text: sensorLine.modelData.detail
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: CVTheme.fontSubheadline
                            color: CVTheme.tertiary
                        }
                    }

                    Text {
                        id: value
                        objectName: "sensorValue"
                        anchors.right: parent.right
                        anchors.rightMargin: CVTheme.spacingTight
                        anchors.verticalCenter: parent.verticalCenter
                        text: sensorLine.modelData.value
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontBody
                        font.weight: Font.DemiBold
                        color: valueTint.color

                        MonitorTintColor {
                            id: valueTint
                            tint: sensorLine.modelData.tint
                        }
                    }
                }

                CVRowSeparator {
                    objectName: "sensorSeparator"
                    visible: sensorLine.modelData.separator
                    width: parent.width
                }
            }
        }
    }
}

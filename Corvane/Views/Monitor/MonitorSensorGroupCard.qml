// One group of the sensors tab (fans, temperatures or the rest): the title with the group's count
// and one row per reading, its name over group and key, and its value in the reading's colour.
import QtQuick
import Corvane

CVCard {
    id: card

    // {title, count, rows: [{key, name, detail, value, tint, separator}]}.
    property var group: ({})

    padding: 12

    Column {
        width: parent.width
        spacing: 8

        CVSectionTitle {
            objectName: "groupTitle"
            width: parent.width
            title: card.group.title || ""
            meta: card.group.count || ""
        }

        Repeater {
            model: card.group.rows || []
            delegate: Column {
                required property var modelData
                objectName: "sensorRow_" + modelData.key
                width: parent.width

                Item {
                    width: parent.width
                    height: Math.max(names.implicitHeight, value.implicitHeight) + 6

                    CVRowHover {
                        cornerRadius: 6
                    }

                    Column {
                        id: names
                        x: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - value.width - 16
                        spacing: 2
                        Text {
                            width: parent.width
                            text: modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: CVTheme.label
                        }
                        Text {
                            width: parent.width
                            text: modelData.detail
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 11
                            color: CVTheme.tertiary
                        }
                    }

                    Text {
                        id: value
                        objectName: "sensorValue"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.value
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: CVTheme[modelData.tint]
                    }
                }

                CVRowSeparator {
                    objectName: "sensorSeparator"
                    visible: modelData.separator
                    width: parent.width
                }
            }
        }
    }
}

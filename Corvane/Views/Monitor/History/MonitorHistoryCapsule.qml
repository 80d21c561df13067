// A capsule of options ({value, title}) with the one equal to `current` selected, as the
// retention choice and the range picker draw it: the selected option semibold on the surface,
// the others secondary; pressing an option emits `picked(value)`. `optionWidth` above 0 gives
// every option that width. The options read as radio buttons, the selected one checked; Left and
// Right move the focus between them.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Rectangle {
    id: capsule

    property var options: []
    property var current
    property real optionWidth: 0
    property string name
    signal picked(var value)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: CVTheme.surfaceInset
    border.width: CVTheme.hairline
    border.color: CVTheme.subtleBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: name

    Row {
        id: row
        x: 2
        y: 2
        spacing: CVTheme.spacingHairline

        CVFocusGroup {
            id: arrows
            repeater: optionButtons
        }

        Repeater {
            id: optionButtons
            model: capsule.options
            delegate: CVPlainButton {
                id: option
                required property var modelData
                required property int index
                readonly property bool selected: capsule.current === modelData.value
                objectName: "option_" + modelData.value
                title: modelData.title
                cornerRadius: height / 2
                implicitWidth: capsule.optionWidth > 0 ? capsule.optionWidth
                                                       : label.implicitWidth + 18
                implicitHeight: Math.max(22, label.implicitHeight + 6)
                width: implicitWidth
                height: implicitHeight
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: selected
                Keys.onLeftPressed: arrows.move(index, -1)
                Keys.onRightPressed: arrows.move(index, 1)
                onClicked: capsule.picked(modelData.value)

                Rectangle {
                    width: option.width
                    height: option.height
                    visible: option.selected
                    radius: height / 2
                    color: CVTheme.surface
                    border.width: CVTheme.hairline
                    border.color: CVTheme.subtleBorder
                }

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: option.title
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: option.selected ? Font.DemiBold : Font.Normal
                    color: option.selected ? CVTheme.label : CVTheme.secondary
                }
            }
        }
    }
}

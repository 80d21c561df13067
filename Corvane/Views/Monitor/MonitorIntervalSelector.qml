// The refresh interval selector of the monitor page: 1, 5 and 30 seconds on one capsule. The
// choice equal to the monitor's interval is shown selected (none when it is another value);
// pressing a choice asks the monitor for that interval. The choices read as radio buttons, the
// selected one checked; Left and Right move the focus between them. Rebuilt for each interface
// language.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Rectangle {
    id: selector

    property MonitorPageModel model
    readonly property var choices: [1, 5, 30]
    readonly property int interval: model ? model.refreshInterval : 0

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: CVTheme.surfaceInset
    border.width: CVTheme.hairline
    border.color: CVTheme.subtleBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: L10n.string("workbench.refresh_interval")

    Row {
        id: row
        x: 3
        y: 3
        spacing: CVTheme.spacingHairline

        Repeater {
            // Rebuilt for each interface language.
            model: [L10n.language]
            delegate: Row {
                spacing: CVTheme.spacingHairline

                CVFocusGroup {
                    id: arrows
                    repeater: choiceButtons
                }

                Repeater {
                    id: choiceButtons
                    model: selector.choices
                    delegate: CVPlainButton {
                        id: choice
                        required property int modelData
                        required property int index
                        readonly property bool selected: selector.interval === modelData
                        objectName: "interval_" + modelData
                        title: L10n.format("workbench.refresh_seconds", [modelData])
                        help: L10n.string("workbench.refresh_interval")
                        cornerRadius: height / 2
                        implicitWidth: label.implicitWidth + 18
                        implicitHeight: Math.max(24, label.implicitHeight)
                        width: implicitWidth
                        height: implicitHeight
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.checked: selected
                        Keys.onLeftPressed: arrows.move(index, -1)
                        Keys.onRightPressed: arrows.move(index, 1)
                        onClicked: if (selector.model) selector.model.setRefreshInterval(modelData)

                        Rectangle {
                            objectName: "selectedSurface"
                            width: choice.width
                            height: choice.height
                            visible: choice.selected
                            radius: height / 2
                            color: CVTheme.surface
                            border.width: CVTheme.hairline
                            border.color: CVTheme.subtleBorder
                        }

                        Text {
                            id: label
                            x: 9
                            anchors.verticalCenter: parent.verticalCenter
                            text: choice.title
                            textFormat: Text.PlainText
                            font.pixelSize: CVTheme.fontSubheadline
                            font.weight: choice.selected ? Font.DemiBold : Font.Normal
                            color: choice.selected ? CVTheme.label : CVTheme.secondary
                        }
                    }
                }
            }
        }
    }
}

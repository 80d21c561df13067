// Three pills that choose what the disk map scans: the whole disk, the home folder, or a folder
// picked in the chooser (which the custom pill always opens). Each is a Tab stop that Space or
// Return picks; the chosen one reads as checked.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: switcher

    required property DiskMapPageModel model
    readonly property diskMapScopes scopes: model.scopes

    implicitWidth: pills.implicitWidth + 5
    implicitHeight: pills.implicitHeight + 5
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: CVTheme.surfaceInset
    border.width: CVTheme.hairline
    border.color: CVTheme.subtleBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: L10n.string("diskmap.a11y.scope")

    Row {
        id: pills
        anchors.centerIn: parent
        spacing: CVTheme.spacingHairline

        Repeater {
            model: [
                { kind: DiskMapScope.WholeDisk, name: "wholeDisk", title: switcher.scopes.wholeDisk,
                  help: "" },
                { kind: DiskMapScope.Home, name: "home", title: switcher.scopes.home, help: "" },
                { kind: DiskMapScope.Custom, name: "custom", title: switcher.scopes.custom,
                  help: switcher.scopes.customTooltip }
            ]
            delegate: Rectangle {
                id: pill
                required property var modelData
                readonly property bool selected: switcher.scopes.kind === pill.modelData.kind
                objectName: "diskmap.scope." + pill.modelData.name
                width: label.implicitWidth + 20
                height: 23
                radius: height / 2
                color: selected ? (CVTheme.dark ? Qt.rgba(1, 1, 1, 0.16) : CVTheme.surface) : "transparent"
                border.width: selected ? 0.5 : 0
                border.color: CVTheme.subtleBorder
                activeFocusOnTab: true
                Accessible.role: Accessible.RadioButton
                Accessible.name: pill.modelData.title
                Accessible.description: pill.modelData.help !== pill.modelData.title ? pill.modelData.help : ""
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: pill.choose()
                Keys.onSpacePressed: pill.choose()
                Keys.onReturnPressed: pill.choose()
                Keys.onEnterPressed: pill.choose()
                function choose() { switcher.model.chooseScope(pill.modelData.kind) }

                CVFocusRing {
                    cornerRadius: pill.radius
                }

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: pill.modelData.title
                    textFormat: Text.PlainText
                    color: pill.selected ? CVTheme.label : CVTheme.secondary
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: pill.selected ? Font.DemiBold : Font.Normal
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: pill.choose()
                    Controls.ToolTip.visible: containsMouse && pill.modelData.help !== ""
                    Controls.ToolTip.delay: 700
                    Controls.ToolTip.text: pill.modelData.help
                }
            }
        }
    }
}

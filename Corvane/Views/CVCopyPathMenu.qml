// The context menu that copies a file system path: put it inside the row or text that stands for
// the item. A secondary click there opens one item, "common.copy_path", which replaces the
// clipboard's whole content with `path` as plain text.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

MouseArea {
    id: area

    property string path

    function copy() {
        CVSupport.copyPath(area.path)
    }

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    onClicked: mouse => menu.popup(area, mouse.x, mouse.y)

    Controls.Menu {
        id: menu
        objectName: "copyPathMenu"
        padding: CVTheme.spacingTight

        background: Rectangle {
            implicitWidth: 180
            radius: CVTheme.radiusControl
            color: CVTheme.surface
            border.width: 0.5
            border.color: CVTheme.border
        }

        Controls.MenuItem {
            id: item
            objectName: "copyPathItem"
            text: L10n.string("common.copy_path")
            onTriggered: area.copy()

            contentItem: Row {
                spacing: CVTheme.spacingStandard
                leftPadding: CVTheme.spacingCompact

                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "doc.on.doc"
                    color: item.highlighted ? "white" : CVTheme.label
                    size: 12
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.text
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontBody
                    color: item.highlighted ? "white" : CVTheme.label
                }
            }

            background: Rectangle {
                implicitHeight: 24
                radius: CVTheme.radiusSmall
                color: item.highlighted ? CVTheme.accent : "transparent"
            }
        }
    }
}

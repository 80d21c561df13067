// Stands in for an uninstall sheet until the sheets exist: names the application or tool and
// closes without a result.
import QtQuick
import Corvane

Rectangle {
    id: sheet

    property string name
    signal closed()

    implicitWidth: 420
    implicitHeight: content.implicitHeight + 2 * CVTheme.paddingSheet
    radius: CVTheme.radiusSheet
    color: CVTheme.surface
    border.color: CVTheme.border
    border.width: 0.5

    Column {
        id: content
        x: CVTheme.paddingSheet
        y: CVTheme.paddingSheet
        width: parent.width - 2 * CVTheme.paddingSheet
        spacing: CVTheme.spacingRelaxed
        Text {
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: sheet.name
            font.pixelSize: CVTheme.fontHeadline
            font.weight: CVTheme.weightHeadline
            color: CVTheme.label
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: L10n.format("software.sheet_pending", [sheet.name])
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }
        CVButton {
            objectName: "software.sheetClose"
            anchors.right: parent.right
            title: L10n.string("common.close")
            onClicked: sheet.closed()
        }
    }
}

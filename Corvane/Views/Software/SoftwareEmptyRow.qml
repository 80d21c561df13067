// The one row of an empty list: nothing installed, or nothing matching the search.
import QtQuick
import Corvane

Item {
    id: row

    property string text

    implicitHeight: chrome.implicitHeight

    SoftwareListCard {
        anchors.fill: parent
        first: true
        last: true
    }
    CVListRowChrome {
        id: chrome
        width: parent.width
        separatorLeading: CVTheme.paddingRow
        horizontalPadding: CVTheme.paddingRow
        verticalPadding: CVTheme.spacingRelaxed
        Text {
            objectName: "software.emptyText"
            width: parent.width
            textFormat: Text.PlainText
            text: row.text
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }
    }
}

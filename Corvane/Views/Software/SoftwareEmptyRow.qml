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
        separatorLeading: 14
        horizontalPadding: 14
        verticalPadding: 12
        Text {
            objectName: "software.emptyText"
            width: parent.width
            textFormat: Text.PlainText
            text: row.text
            font.pixelSize: 13
            color: CVTheme.secondary
        }
    }
}

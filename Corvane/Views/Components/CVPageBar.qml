// The strip at the top of a page holding its title, tabs and actions: the content with 24 points
// on the leading and trailing edges and 8 at the top and bottom. Content items size themselves
// (for example `width: parent.width` for a row that spreads its actions to the trailing end).
import QtQuick
import Corvane

Item {
    id: bar

    default property alias content: contentArea.data
    readonly property real horizontalPadding: CVTheme.paddingPage
    readonly property real verticalPadding: CVTheme.spacingStandard

    implicitWidth: CVLayout.widestImplicitWidth(contentArea.children) + 2 * horizontalPadding
    implicitHeight: contentArea.childrenRect.height + 2 * verticalPadding

    Item {
        id: contentArea
        anchors.fill: parent
        anchors.leftMargin: bar.horizontalPadding
        anchors.rightMargin: bar.horizontalPadding
        anchors.topMargin: bar.verticalPadding
        anchors.bottomMargin: bar.verticalPadding
    }
}

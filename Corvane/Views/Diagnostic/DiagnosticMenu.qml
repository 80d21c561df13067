// The health page's menus (the options menu, a finding's options and its context menu), drawn in
// the theme's colours.
import QtQuick
import Corvane

CVContextMenu {
    padding: CVTheme.spacingTight

    background: Rectangle {
        implicitWidth: 200
        radius: CVTheme.radiusControl
        color: CVTheme.surface
        border.width: CVTheme.hairline
        border.color: CVTheme.border
    }
}

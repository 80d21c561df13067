// The help text of the item it is placed in, shown after the pointer rests over that item.
import QtQuick
import QtQuick.Controls.Basic as Controls

Item {
    id: tip

    property string text

    HoverHandler {
        id: hover
        parent: tip.parent
    }

    Controls.ToolTip {
        parent: tip.parent
        visible: hover.hovered && tip.text !== ""
        delay: 600
        text: tip.text
    }
}

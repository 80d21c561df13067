// A checkbox whose whole row, box and label (the default content) and the gap between them, is one
// click target of at least 28 by 28 points. A click toggles `isOn` once: `toggled(on)` carries the
// new value; a caller that owns the state writes it there and keeps its binding, and when nobody
// does, the checkbox sets `isOn` itself. Space and Return toggle it too, and the accent ring
// surrounds it while it has keyboard focus. `isPartial` (for a group of which only some members
// are on) draws a dash while it is off; a click then turns it on. Assistive technologies see one
// checkbox named `title`, partly checked with `isPartial`, disabled with its container.
import QtQuick
import Corvane

Item {
    id: checkbox

    property string title
    property bool isOn: false
    property bool isPartial: false
    default property alias label: labelArea.data

    signal toggled(bool on)
    // The Menu key or Shift+F10 while the checkbox has focus.
    signal contextMenuRequested()

    function toggle() {
        if (!checkbox.enabled)
            return
        const next = !checkbox.isOn
        checkbox.toggled(next)
        if (checkbox.isOn !== next)
            checkbox.isOn = next
    }

    implicitWidth: Math.max(28, 28 + (labelArea.width > 0 ? CVTheme.spacingStandard + labelArea.width : 0))
    implicitHeight: Math.max(28, labelArea.height)
    activeFocusOnTab: true

    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: isOn
    Accessible.checkStateMixed: isPartial && !isOn
    Accessible.onToggleAction: toggle()
    Accessible.onPressAction: toggle()
    Keys.onSpacePressed: toggle()
    Keys.onReturnPressed: toggle()
    Keys.onEnterPressed: toggle()
    Keys.onPressed: event => {
        if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
            checkbox.contextMenuRequested()
            event.accepted = true
        }
    }

    // The standard box, drawn in the theme: it shows the value and takes no clicks of its own.
    Item {
        id: boxFrame
        objectName: "checkboxFrame"
        width: 28
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        opacity: checkbox.enabled ? 1 : 0.45
        Accessible.ignored: true

        Rectangle {
            objectName: "checkboxBox"
            anchors.centerIn: parent
            width: 14
            height: 14
            radius: 3.5  // a quarter of the box's side, smaller than any corner token
            readonly property bool filled: checkbox.isOn || checkbox.isPartial
            color: filled ? CVTheme.accent : CVTheme.surface
            border.width: filled ? 0 : CVTheme.lineRegular
            border.color: CVTheme.border

            CVSymbol {
                anchors.centerIn: parent
                visible: checkbox.isOn
                symbol: "checkmark"
                color: "white"
                size: 10
                weight: Font.Bold
            }
            Rectangle {
                objectName: "checkboxPartialMark"
                anchors.centerIn: parent
                visible: checkbox.isPartial && !checkbox.isOn
                width: 8
                height: 2
                radius: height / 2
                color: "white"
            }
        }

    }

    Item {
        id: labelArea
        anchors.left: boxFrame.right
        anchors.leftMargin: CVTheme.spacingStandard
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }

    // Around the whole row, so a focused item's title is inside the ring.
    CVFocusRing {
        target: checkbox
        cornerRadius: CVTheme.radiusSmall
    }

    MouseArea {
        objectName: "checkboxArea"
        anchors.fill: parent
        onClicked: checkbox.toggle()
    }
}

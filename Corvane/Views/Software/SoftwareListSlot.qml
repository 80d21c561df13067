// The place of one row in a software list: the row below the space that sets it apart from the
// row before. A row that takes the keyboard scrolls into view.
import QtQuick

FocusScope {
    id: slot

    required property int index
    property real spaceAbove: 0
    // The height of the row the slot holds.
    property real rowHeight: 0
    readonly property ListView view: slot.ListView.view as ListView

    width: slot.view ? slot.view.width - slot.view.leftMargin - slot.view.rightMargin : 0
    height: slot.rowHeight + slot.spaceAbove
    onActiveFocusChanged: if (slot.activeFocus && slot.view) slot.view.positionViewAtIndex(slot.index, ListView.Contain)
}

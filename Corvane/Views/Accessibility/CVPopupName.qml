// Names a popup's own node, the one the focus lands on first as it opens, so a screen reader
// hears what opened rather than a bare "dialog". Declared beside the popup, not in it: a popup
// sizes itself by its one content child.
import QtQuick

Item {
    id: popupName

    // A Popup (or a Dialog).
    required property var popup
    property string name
    property string description

    // The popup's item is its content's parent.
    readonly property Item popupItem: popup.contentItem ? popup.contentItem.parent : null

    visible: false
    Accessible.ignored: true

    Binding {
        target: popupName.popupItem ? popupName.popupItem.Accessible : null
        property: "name"
        value: popupName.name
    }
    Binding {
        target: popupName.popupItem ? popupName.popupItem.Accessible : null
        property: "description"
        value: popupName.description
    }
}

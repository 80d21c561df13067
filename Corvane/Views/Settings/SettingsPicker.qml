// A pop-up picker 140 points wide: a button showing the chosen option with a chevron, opening a
// menu of `options` (texts, in order). Choosing one emits `picked(index)`; the owner stores it and
// sets `current`.
import QtQuick
import Corvane

Item {
    id: picker

    property var options: []
    property int current: 0
    property string accessibleName
    signal picked(int index)

    implicitWidth: 140
    implicitHeight: button.implicitHeight
    width: implicitWidth
    height: implicitHeight

    CVButton {
        id: button
        objectName: "pickerButton"
        width: parent.width
        title: picker.options.length > picker.current ? picker.options[picker.current] : ""
        symbol: "chevron.down"
        // No tooltip: the row's title already says it, and one would cover the row above.
        Accessible.name: picker.accessibleName
        onClicked: menu.popupFrom(button)
    }

    CVSymbolMenu {
        id: menu
        objectName: "pickerMenu"
        alignsTrailing: true
        entries: picker.options.map((title, index) => ({item: String(index), title: title,
                                                         symbol: index === picker.current
                                                                 ? "checkmark" : ""}))
        onChosen: entry => picker.picked(Number(entry.item))
    }
}

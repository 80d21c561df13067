// A pop-up picker 140 points wide: a button showing the chosen option with a chevron, opening a
// menu of `options` (texts, in order) in which the chosen one is ticked. Choosing one emits
// `picked(index)`; the owner stores it and sets `current`. Assistive technologies hear the
// picker's name with the chosen option, and the ticked entry reads as checked.
import QtQuick
import Corvane

Item {
    id: picker

    property var options: []
    property int current: 0
    property string accessibleName
    readonly property string currentTitle: options.length > current ? options[current] : ""
    signal picked(int index)

    implicitWidth: 140
    implicitHeight: button.implicitHeight
    width: implicitWidth
    height: implicitHeight

    CVButton {
        id: button
        objectName: "pickerButton"
        width: parent.width
        title: picker.currentTitle
        symbol: "chevron.down"
        // No tooltip: the row's title already says it, and one would cover the row above.
        Accessible.name: L10n.format("settings.a11y.picker_value", [picker.accessibleName,
                                                                     picker.currentTitle])
        onClicked: {
            menu.popupFrom(button)
            menu.currentIndex = picker.current
        }
    }

    CVSymbolMenu {
        id: menu
        objectName: "pickerMenu"
        alignsTrailing: true
        entries: picker.options.map((title, index) => ({item: String(index), title: title,
                                                         checked: index === picker.current,
                                                         symbol: index === picker.current
                                                                 ? "checkmark" : ""}))
        onChosen: entry => picker.picked(Number(entry.item))
    }
}

// The conversation age picker of one tool: the chosen age, and a menu of the six ages.
import QtQuick
import Corvane

CVPlainButton {
    id: picker

    // The chosen age's raw value, and every age in order (aiToolCleanupAgeOption values).
    property string age
    property var ages: []
    property string label
    readonly property string ageTitle: {
        const found = ages.find(option => option.age === age)
        return found ? found.title : ""
    }

    signal chosen(string age)

    objectName: "aitools.agePicker"
    title: label
    // The age chosen, told with the picker.
    Accessible.description: ageTitle
    opacity: enabled ? 1 : 0.45
    implicitWidth: Math.min(130, face.implicitWidth)
    implicitHeight: 22
    onClicked: menu.popup(picker, 0, picker.height)
    onContextMenuRequested: menu.popupFrom(picker)

    Rectangle {
        id: face
        implicitWidth: shown.implicitWidth + chevron.width + 20
        width: picker.width
        height: picker.height
        radius: CVTheme.radiusControl
        color: CVTheme.surfaceInset
        border.width: CVTheme.hairline
        border.color: CVTheme.border

        Text {
            id: shown
            x: 8
            width: parent.width - chevron.width - 20
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: picker.ageTitle
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.label
            Accessible.ignored: true
        }
        CVSymbol {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: CVTheme.spacingCompact
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.down"
            size: CVTheme.fontCaption2
            color: CVTheme.secondary
        }
    }

    CVSymbolMenu {
        id: menu
        entries: picker.ages.map(option => ({item: option.age, title: option.title,
                                             symbol: option.age === picker.age ? "checkmark" : ""}))
        onChosen: entry => picker.chosen(entry.item)
    }
}

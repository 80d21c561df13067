import QtQuick
import Corvane

// Wraps the pet's content in its hit area, laid exactly over it. Reports drags as
// PetDragMotion-shaped objects in the layout's orientation (y downward).
Item {
    id: container

    property string accessibilityLabel: ""
    default property alias content: holder.data
    readonly property alias hitArea: hit

    signal dragChanged(var motion)
    signal dragEnded(var motion)
    signal clicked()
    signal doubleClicked()
    signal keyboardMoved(size step)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    PetDragHitItem {
        id: hit
        anchors.fill: parent
        Accessible.ignored: container.accessibilityLabel === ""
        Accessible.role: Accessible.Button
        Accessible.name: container.accessibilityLabel
        Accessible.description: L10n.string("pet.help_drag")
        Accessible.onPressAction: hit.performPress()
        onDragChanged: (translation, velocity) => container.dragChanged(
                           { translation: translation, velocity: velocity, isActive: true })
        onDragEnded: (translation, velocity) => container.dragEnded(
                         { translation: translation, velocity: velocity, isActive: false })
        onClicked: container.clicked()
        onDoubleClicked: container.doubleClicked()
        onKeyboardMoved: step => container.keyboardMoved(step)
    }
}

import QtQuick
import Corvane

// Wraps the pet's content in its hit area, laid exactly over it. Reports drags in the layout's
// orientation (y downward).
Item {
    id: container

    property string accessibilityLabel: ""
    default property alias content: holder.data
    readonly property alias hitArea: hit

    signal dragChanged(petDragMotion motion)
    signal dragEnded(petDragMotion motion)
    signal clicked()
    signal doubleClicked()
    signal keyboardMoved(size step)

    // The report being sent.
    property petDragMotion motion

    function report(translation: size, velocity: size, isActive: bool): petDragMotion {
        container.motion.translation = translation
        container.motion.velocity = velocity
        container.motion.isActive = isActive
        return container.motion
    }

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
                           container.report(translation, velocity, true))
        onDragEnded: (translation, velocity) => container.dragEnded(
                         container.report(translation, velocity, false))
        onClicked: container.clicked()
        onDoubleClicked: container.doubleClicked()
        onKeyboardMoved: step => container.keyboardMoved(step)
    }
}

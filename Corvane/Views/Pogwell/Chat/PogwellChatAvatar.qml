// The assistant's avatar in the chat: the skin's art in a rounded square with a faint outline.
import QtQuick
import Corvane

Item {
    id: avatar

    property string skin: "knight"
    // The art's size and the square it is shown in.
    property int artSize: 32
    property real side: 28
    property real cornerRadius: 8
    property bool outlined: true

    implicitWidth: side
    implicitHeight: side
    Accessible.ignored: true

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: avatar.cornerRadius
        color: "transparent"
        clip: true

        Image {
            anchors.fill: parent
            source: "image://tovikavatar/" + avatar.skin + "/" + avatar.artSize
            sourceSize.width: avatar.artSize * 2
            sourceSize.height: avatar.artSize * 2
            fillMode: Image.Stretch
            smooth: true
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: avatar.outlined
        radius: avatar.cornerRadius
        color: "transparent"
        border.width: CVTheme.hairline
        border.color: Qt.rgba(CVTheme.subtleBorder.r, CVTheme.subtleBorder.g, CVTheme.subtleBorder.b,
                              CVTheme.subtleBorder.a * 0.75)
    }
}

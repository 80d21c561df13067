// The end of the conversation list: the loading bubble while a reply is awaited, and the mark
// the list scrolls to.
import QtQuick
import Corvane

Column {
    id: footer

    property bool isSending: false
    property string skin: "knight"
    property string status: ""

    topPadding: CVTheme.spacingMedium

    PogwellLoadingBubble {
        objectName: "chat-loading"
        visible: footer.isSending
        x: 12
        width: footer.width - 24
        height: visible ? implicitHeight : 0
        skin: footer.skin
        status: footer.status
        maxWidth: PogwellChatRules.loadingBubbleMax(footer.width)
    }

    Item {
        objectName: "chat-bottom"
        width: 1
        height: 1
    }
}

// One message's bubble: the text as written (plain, selectable), blue with white text for the
// user, the control background for the assistant. The assistant's bubble shows its copy button
// while the pointer is over it or the button has the keyboard; every bubble's menu copies the
// text, and the thinking when there is some.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: bubble

    property string messageID
    property string text
    property var thinking
    property bool isUser: false
    property bool offersCopyButton: false
    property bool offersCopyThinking: false
    property real maxWidth: 120
    // The chat body's PogwellChatBodyState.
    property var bodyState

    readonly property bool hovered: bodyState && bodyState.hoveredMessageID === messageID
    readonly property bool copied: bodyState && bodyState.copiedMessageID === messageID
    readonly property color fill: isUser ? userBlue.accent : CVTheme.surface

    implicitWidth: Math.min(maxWidth, body.implicitWidth + 24)
    implicitHeight: body.implicitHeight + 20

    // The user's bubble keeps one blue in both appearances.
    CVPalette {
        id: userBlue
        dark: true
    }

    Rectangle {
        // The bubble's shadow.
        x: 0
        y: 1
        width: parent.width
        height: parent.height
        radius: CVTheme.radiusBubble
        color: "black"
        opacity: bubble.isUser ? 0.12 : 0.06
    }

    Rectangle {
        objectName: "bubbleFace"
        anchors.fill: parent
        radius: CVTheme.radiusBubble
        color: bubble.fill
        border.width: CVTheme.hairline
        border.color: bubble.isUser ? "transparent"
                                    : Qt.rgba(CVTheme.subtleBorder.r, CVTheme.subtleBorder.g,
                                              CVTheme.subtleBorder.b, CVTheme.subtleBorder.a * 0.75)
    }

    TextEdit {
        id: body
        objectName: "bubbleText"
        x: 12
        y: 10
        width: bubble.width - 24
        text: bubble.text
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        readOnly: true
        selectByMouse: true
        font.pixelSize: CVTheme.fontChat
        color: bubble.isUser ? "white" : CVTheme.label
        selectionColor: bubble.isUser ? Qt.rgba(1, 1, 1, 0.35) : CVTheme.surfaceSelected
        Accessible.role: Accessible.StaticText
        Accessible.name: bubble.text
    }

    HoverHandler {
        onHoveredChanged: {
            if (!bubble.bodyState)
                return
            if (hovered)
                bubble.bodyState.hoverEntered(bubble.messageID)
            else
                bubble.bodyState.hoverLeft(bubble.messageID)
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point, button) => menu.popup(bubble, point.position.x, point.position.y)
    }

    CVPlainButton {
        id: copyButton
        objectName: "copyButton"
        // Kept in the Tab chain while hidden, so the keyboard reaches it; it shows when reached.
        visible: bubble.offersCopyButton
        opacity: bubble.hovered || activeFocus ? 1 : 0
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: CVTheme.spacingCompact
        width: 24
        height: 24
        cornerRadius: CVTheme.radiusCard
        title: L10n.string(bubble.copied ? "chat.copied" : "chat.copy")
        onClicked: bubble.bodyState.pressCopy(bubble.messageID, bubble.text)

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: CVTheme.surface
            border.width: CVTheme.hairline
            border.color: CVTheme.subtleBorder
        }

        CVSymbol {
            anchors.centerIn: parent
            symbol: bubble.copied ? "checkmark" : "doc.on.doc"
            size: 10
            weight: Font.DemiBold
            color: bubble.copied ? CVTheme.success : CVTheme.secondary
        }

        HoverHandler {
            id: copyHover
        }

        Controls.ToolTip {
            visible: copyHover.hovered
            delay: 600
            text: copyButton.title
        }
    }

    CVSymbolMenu {
        id: menu
        objectName: "bubbleMenu"
        entries: {
            const made = [{ item: "copy", title: L10n.string("chat.copy"), symbol: "doc.on.doc" }]
            if (bubble.offersCopyThinking)
                made.push({ item: "copyThinking", title: L10n.string("chat.copy_think"), symbol: "brain" })
            return made
        }
        onChosen: entry => bubble.bodyState.copyText(entry.item === "copy" ? bubble.text : String(bubble.thinking))
    }
}

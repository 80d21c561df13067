// One message of the chat list. The user's on the right, after at least 36 points of free space,
// as a bubble alone; every other role as the assistant's on the left: avatar, name, bubble,
// action cards and thinking, each capped at `bubbleMax`.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Item {
    id: row

    required property string messageID
    required property string messageRole
    required property string content
    required property bool hasThinking
    required property string thinking
    required property bool thinkingExpanded
    required property var actions

    property real bubbleMax: 120
    property string skin: "knight"
    property var bodyState
    property var vm
    property var nav

    // Without thinking the rules see none, not an empty one.
    readonly property var shownThinking: hasThinking ? thinking : undefined
    readonly property var layout: PogwellChatRules.messageRow(messageRole, content, shownThinking,
                                                              actions.length > 0)
    // The column's room: the row less the avatar or the user's free space, and the trailing gap.
    readonly property real columnRoom: layout.isUser ? width - 36 : width - 36 - 24
    readonly property real columnWidth: Math.max(0, Math.min(bubbleMax, columnRoom))

    implicitHeight: Math.max(layout.showsAvatar ? avatar.height : 0, column.implicitHeight)

    PogwellChatAvatar {
        id: avatar
        visible: row.layout.showsAvatar
        skin: row.skin
    }

    Column {
        id: column
        objectName: "messageColumn"
        x: row.layout.isUser ? row.width - width : 36
        width: row.columnWidth
        spacing: CVTheme.spacingTight

        PogwellChatName {
            visible: row.layout.showsName
        }

        PogwellMessageBubble {
            objectName: "bubble"
            visible: row.layout.showsBubble
            anchors.right: row.layout.isUser ? parent.right : undefined
            messageID: row.messageID
            text: row.content
            thinking: row.shownThinking
            isUser: row.layout.isUser
            offersCopyButton: row.layout.offersCopyButton
            offersCopyThinking: row.layout.offersCopyThinking
            maxWidth: column.width
            bodyState: row.bodyState
        }

        Column {
            objectName: "actionCards"
            visible: row.layout.showsActions
            width: column.width
            spacing: CVTheme.spacingCompact

            Repeater {
                model: row.layout.showsActions ? row.actions : []

                PogwellActionCard {
                    required property var modelData
                    objectName: "actionCard_" + modelData.id
                    width: column.width
                    action: modelData
                    maxWidth: column.width
                    nav: row.nav
                }
            }
        }

        PogwellThinkingDisclosure {
            objectName: "thinking"
            visible: row.layout.showsThinking
            width: column.width
            messageID: row.messageID
            thinking: row.layout.showsThinking ? row.thinking : ""
            expanded: row.thinkingExpanded
            vm: row.vm
        }
    }
}

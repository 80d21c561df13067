// The bubble shown while a reply is awaited: the avatar, the name and a capsule with a spinner
// and the status line (or the language's "thinking" text when the status is blank).
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: loading

    property string skin: "knight"
    property string status
    property real maxWidth: 280

    readonly property string statusText: PogwellChatRules.loadingStatusText(status, L10n.language === "en")

    implicitHeight: Math.max(avatar.height, column.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: statusText

    TextMetrics {
        id: statusMetrics
        text: loading.statusText
        font.pixelSize: CVTheme.fontBody
    }

    PogwellChatAvatar {
        id: avatar
        skin: loading.skin
    }

    Column {
        id: column
        x: avatar.width + 8
        spacing: CVTheme.spacingTight

        PogwellChatName {}

        Item {
            objectName: "loadingCapsule"
            width: Math.min(loading.maxWidth, Math.max(0, loading.width - column.x - 24),
                            Math.ceil(statusMetrics.advanceWidth) + 28 + 26)
            height: capsuleRow.implicitHeight + 24

            Rectangle {
                y: 1
                width: parent.width
                height: parent.height
                radius: CVTheme.radiusBubble
                color: "black"
                opacity: 0.06
            }

            Rectangle {
                anchors.fill: parent
                radius: CVTheme.radiusBubble
                color: CVTheme.surface
                border.width: CVTheme.lineRegular
                border.color: Qt.rgba(CVTheme.accent.r, CVTheme.accent.g, CVTheme.accent.b, 0.25)
            }

            Row {
                id: capsuleRow
                x: 14
                y: 12
                width: parent.width - 28
                spacing: CVTheme.spacingMedium

                Controls.BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    running: loading.visible
                    implicitWidth: 16
                    implicitHeight: 16
                    padding: 0
                }

                Text {
                    objectName: "loadingStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    width: capsuleRow.width - 26
                    text: loading.statusText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: CVTheme.fontBody
                    color: CVTheme.secondary
                }
            }
        }
    }
}

// The chat before its first message: the avatar and name, a greeting that says whether the
// assistant can answer, a Settings button while it cannot, and the example prompts.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: empty

    // PogwellChatRules.emptyState(...) for the session's settings.
    property var variant
    property string skin: "knight"
    property var nav
    property var phrases: []

    signal picked(string text)

    readonly property alias setupButton: setupButton

    readonly property string greeting: L10n.string(variant.greetingKey)
    readonly property string setupTitle: variant.needsSetup ? L10n.string(variant.setupTitleKey) : ""

    // The free height, shared equally above (at least 8) and below the welcome row.
    readonly property real freeHeight: Math.max(0, height - welcome.implicitHeight - 24)

    function openSettings() {
        empty.nav.handle({
            id: PogwellChatRules.newActionID(),
            kind: "openSettings",
            title: empty.setupTitle,
            detail: L10n.string("chat.setup_api_detail")
        })
    }

    Item {
        id: welcome
        objectName: "welcomeRow"
        x: 12
        y: 12 + Math.max(8, empty.freeHeight / 2)
        width: empty.width - 24
        implicitHeight: Math.max(avatar.height, texts.implicitHeight)
        height: implicitHeight

        PogwellChatAvatar {
            id: avatar
            skin: empty.skin
            artSize: 40
            side: 36
            cornerRadius: CVTheme.radiusSheet
            outlined: false
        }

        Column {
            id: texts
            x: avatar.width + 10
            width: welcome.width - x - 24
            spacing: CVTheme.spacingCompact

            Text {
                text: L10n.string("pet.skin.knight")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontSubheadline
                font.weight: Font.DemiBold
                color: CVTheme.secondary
            }

            Item {
                id: greetingBubble
                width: Math.min(texts.width, greetingMetrics.advanceWidth + 24 + 1)
                height: greetingText.implicitHeight + 24

                TextMetrics {
                    id: greetingMetrics
                    text: empty.greeting
                    font.pixelSize: CVTheme.fontChat
                }

                Rectangle {
                    y: 1
                    width: parent.width
                    height: parent.height
                    radius: 18 // the greeting is rounder than a reply's bubble
                    color: "black"
                    opacity: 0.06
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 18 // as its shadow's
                    color: CVTheme.surface
                    border.width: CVTheme.hairline
                    border.color: Qt.rgba(CVTheme.subtleBorder.r, CVTheme.subtleBorder.g,
                                          CVTheme.subtleBorder.b, CVTheme.subtleBorder.a * 0.75)
                }

                TextEdit {
                    id: greetingText
                    objectName: "greeting"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: empty.greeting
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    readOnly: true
                    selectByMouse: true
                    font.pixelSize: CVTheme.fontChat
                    color: CVTheme.label
                    selectionColor: CVTheme.surfaceSelected
                }
            }

            Item {
                visible: empty.variant.needsSetup
                width: setupButton.width
                height: setupButton.height + 2

                CVPlainButton {
                    id: setupButton
                    objectName: "setupButton"
                    y: 2
                    title: empty.setupTitle
                    help: L10n.string("chat.setup_api_detail")
                    cornerRadius: height / 2
                    width: setupRow.implicitWidth + 24
                    height: setupRow.implicitHeight + 16
                    onClicked: empty.openSettings()

                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: CVTheme.accent
                    }

                    Row {
                        id: setupRow
                        anchors.centerIn: parent
                        spacing: CVTheme.spacingCompact

                        CVSymbol {
                            objectName: "setupSymbol"
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: empty.variant.setupSymbol
                            size: 11
                            weight: Font.DemiBold
                            color: "white"
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: setupButton.title
                            textFormat: Text.PlainText
                            font.pixelSize: CVTheme.fontHeadline
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }

                    HoverHandler {
                        id: setupHover
                    }

                    Controls.ToolTip {
                        visible: setupHover.hovered
                        delay: 600
                        text: setupButton.help
                    }
                }
            }

            Item {
                width: chips.implicitWidth
                height: chips.implicitHeight + 4

                FlowExampleChips {
                    id: chips
                    objectName: "exampleChips"
                    y: 4
                    phrases: empty.phrases
                    onPicked: text => empty.picked(text)
                }
            }
        }
    }
}

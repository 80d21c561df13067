// The chat's composer: a field that grows from one to six lines with the typed line, and a round
// button that sends it or, while a reply is awaited, stops the reply. Return sends, except while
// a reply is awaited: then it does nothing and the line stays.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: composer

    property string draft
    property bool isSending: false

    readonly property bool english: L10n.language === "en"
    readonly property var button: PogwellChatRules.composerButton(draft, isSending, english)
    readonly property alias field: textField

    // The field's text changed by typing.
    signal edited(string text)
    // Return in the field.
    signal submitted()
    // The button: send, or stop while a reply is awaited.
    signal sendPressed()
    signal stopPressed()

    implicitHeight: bar.height + 1

    Rectangle {
        // The bar's material.
        anchors.fill: parent
        color: Qt.rgba(CVTheme.surface.r, CVTheme.surface.g, CVTheme.surface.b, 0.92)
    }

    Rectangle {
        width: parent.width
        height: 0.5
        color: CVTheme.separator
    }

    Item {
        id: bar
        y: 1
        width: parent.width
        height: Math.max(fieldFrame.height, 36) + 20

        Rectangle {
            id: fieldFrame
            x: 12
            y: 10
            width: bar.width - 24 - 10 - 36
            height: Math.max(40, textField.visibleHeight + 22)
            radius: 20 // half the field's least height: a capsule
            color: CVTheme.surface
            border.width: CVTheme.hairline
            border.color: CVTheme.subtleBorder

            Controls.TextArea {
                id: textField
                objectName: "composerField"

                readonly property real lineHeight: fontMetrics.height
                // One to six lines.
                readonly property real visibleHeight: Math.min(Math.max(contentHeight, lineHeight), 6 * lineHeight)

                x: 14
                y: 11
                width: fieldFrame.width - 28
                height: fieldFrame.height - 22
                padding: 0
                background: null
                text: composer.draft
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pixelSize: CVTheme.fontChat
                color: CVTheme.label
                selectionColor: CVTheme.surfaceSelected
                placeholderText: PogwellChatRules.placeholder(composer.english)
                placeholderTextColor: CVTheme.tertiary
                // Qt reads the placeholder as the description already.
                Accessible.name: L10n.string("pogwell.a11y.message_field")
                clip: true

                onTextChanged: {
                    if (text !== composer.draft)
                        composer.edited(text)
                }
                // Tab moves on rather than typing a tab, so the keyboard can leave the field.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                Keys.onPressed: event => {
                    const isReturn = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                    if (isReturn && !(event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true
                        composer.submitted()
                    }
                }

                FontMetrics {
                    id: fontMetrics
                    font: textField.font
                }
            }
        }

        CVFocusRing {
            target: textField
            anchors.fill: fieldFrame
            cornerRadius: fieldFrame.radius
        }

        CVPlainButton {
            id: sendButton
            objectName: "sendButton"
            x: bar.width - 12 - width
            y: bar.height - 10 - height
            width: 36
            height: 36
            cornerRadius: 18 // half the 36-point send button: a circle
            enabled: composer.button.enabled
            opacity: enabled ? 1 : 0.45
            title: composer.button.tooltip
            // Qt tells no disabled state of its own items: the description says why it rests.
            help: enabled ? "" : L10n.string("pogwell.a11y.nothing_to_send")
            onClicked: composer.button.stops ? composer.stopPressed() : composer.sendPressed()

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: composer.button.stops ? CVTheme.warning : CVTheme.accent
            }

            CVSymbol {
                objectName: "sendSymbol"
                anchors.centerIn: parent
                symbol: composer.button.symbol
                size: 14
                weight: Font.Bold
                color: "white"
            }

            HoverHandler {
                id: sendHover
            }

            Controls.ToolTip {
                visible: sendHover.hovered
                delay: 600
                text: sendButton.title
            }
        }
    }
}

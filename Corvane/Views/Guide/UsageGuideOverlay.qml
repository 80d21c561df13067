// The first-run guide over the whole window: a dimmed scrim with a centred card holding the
// step's title and counter, its page (scrolling when taller than the card) and Back, Skip and Next
// or Finish. Escape skips, Return goes on; nothing else closes it, and the keyboard's focus stays
// inside it. Drawn on the opaque surface:
// there is no desktop material to show through an in-window card.
import QtQuick
import Corvane

FocusScope {
    id: overlay

    readonly property var card: UsageGuideState.card(width, height)
    readonly property alias primaryButton: nextButton

    objectName: "usageGuide"
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: UsageGuideState.title

    // A modal card: Tab and Shift+Tab go round its controls and never reach the window behind.
    CVFocusTrap {
        scope: overlay
    }

    Keys.onEscapePressed: UsageGuideState.skip()
    Keys.onReturnPressed: UsageGuideState.next()
    Keys.onEnterPressed: UsageGuideState.next()

    // The scrim takes every click, so nothing underneath reacts.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.2)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            // A blocker, not a control.
            Accessible.ignored: true
        }
    }

    Rectangle {
        id: cardFace
        objectName: "usageGuideCard"
        anchors.centerIn: parent
        width: overlay.card.width
        height: overlay.card.height
        radius: 20
        color: CVTheme.surface
        border.width: 1
        border.color: CVTheme.subtleBorder
        clip: true

        Column {
            id: header
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 10

            Item {
                width: parent.width
                height: Math.max(titleText.implicitHeight, counterText.implicitHeight)
                Text {
                    id: titleText
                    objectName: "usageGuideTitle"
                    width: parent.width - counterText.implicitWidth - 16
                    text: UsageGuideState.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontTitle2
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    id: counterText
                    objectName: "usageGuideCounter"
                    anchors.right: parent.right
                    anchors.baseline: titleText.baseline
                    text: UsageGuideState.counter
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: CVTheme.weightCallout
                    color: CVTheme.secondary
                    Accessible.name: UsageGuideState.counterAccessibleLabel
                }
            }

            Text {
                width: parent.width
                text: UsageGuideState.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontBody
                font.weight: CVTheme.weightBody
                color: CVTheme.secondary
            }
        }

        Flickable {
            id: scroller
            objectName: "usageGuideScroller"
            x: 24
            y: header.y + header.height + 18
            width: parent.width - 48
            height: Math.max(0, footer.y - 18 - y)
            contentHeight: page.implicitHeight + 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            UsageGuidePage {
                id: page
                y: 2
                width: scroller.width
                step: UsageGuideState.step
                compact: overlay.card.compact
                onOpenSettings: UsageGuideState.openSettings()
                onStepChanged: scroller.contentY = 0
            }
        }

        Column {
            id: footer
            x: 24
            y: parent.height - 24 - height
            width: parent.width - 48
            spacing: 14

            Rectangle { width: parent.width; height: 1; color: CVTheme.separator }

            Item {
                width: parent.width
                height: nextButton.implicitHeight

                Row {
                    spacing: 12
                    anchors.verticalCenter: parent.verticalCenter
                    CVButton {
                        objectName: "usageGuide.back"
                        visible: UsageGuideState.step !== UsageGuideState.Welcome
                        title: L10n.string("guide.back")
                        onClicked: UsageGuideState.back()
                    }
                    CVPlainButton {
                        objectName: "usageGuide.skip"
                        anchors.verticalCenter: parent.verticalCenter
                        title: L10n.string("guide.skip")
                        onClicked: UsageGuideState.skip()
                        Text {
                            text: L10n.string("guide.skip")
                            textFormat: Text.PlainText
                            font.pixelSize: CVTheme.fontCallout
                            font.weight: CVTheme.weightCallout
                            color: CVTheme.accent
                        }
                    }
                }

                CVButton {
                    id: nextButton
                    objectName: "usageGuide.next"
                    anchors.right: parent.right
                    kind: CVButton.Prominent
                    focus: true
                    title: UsageGuideState.step === UsageGuideState.Ready
                           ? L10n.string("guide.finish") : L10n.string("guide.next")
                    onClicked: UsageGuideState.next()
                }
            }
        }
    }

    Component.onCompleted: nextButton.forceActiveFocus()
}

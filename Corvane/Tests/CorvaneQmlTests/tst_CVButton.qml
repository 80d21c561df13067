import QtQuick
import Corvane
import CorvaneTest

// The themed push button: its three kinds drawn in the theme's colours in both appearances, the
// pointer's hover and press, a disabled button, the focus ring, and activation by click, Space
// and Return; snapshots of every state.
Item {
    id: stage
    width: 520
    height: 260

    Component {
        id: buttonComponent
        CVButton {
            property int clicks: 0
            title: "Move to Trash"
            onClicked: clicks += 1
        }
    }

    // Every kind in every state: normal, hovered, pressed, disabled, focused.
    Component {
        id: gallery
        Rectangle {
            width: 500
            height: 240
            color: CVTheme.content
            readonly property alias grid: grid
            Grid {
                id: grid
                x: 16
                y: 16
                columns: 3
                rowSpacing: 14
                columnSpacing: 16
                Repeater {
                    model: 15
                    CVButton {
                        required property int index
                        objectName: "button_" + index
                        kind: [CVButton.Standard, CVButton.Prominent, CVButton.Destructive][index % 3]
                        title: ["Select All", "Done", "Remove for Good"][index % 3]
                        enabled: Math.floor(index / 3) !== 3
                    }
                }
            }
        }
    }

    ComponentTestCase {
        name: "CVButton"

        function colourAt(item, x, y) {
            return grabImage(item).pixel(x, y)
        }

        function test_aClickSpaceAndReturnActivateAnEnabledButtonOnly() {
            const button = createTemporaryObject(buttonComponent, stage)
            mouseClick(button)
            compare(button.clicks, 1)
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(button.clicks, 3)
            compare(button.Accessible.role, Accessible.Button)
            compare(button.Accessible.name, "Move to Trash")
            button.enabled = false
            mouseClick(button)
            keyClick(Qt.Key_Space)
            compare(button.clicks, 3)
        }

        function test_eachKindIsDrawnInItsThemeColourInBothAppearances() {
            inEachLook({languages: ["en"]}, ({appearance}) => {
                for (const [kind, fill] of [[CVButton.Standard, CVTheme.surface],
                                            [CVButton.Prominent, CVTheme.accent],
                                            [CVButton.Destructive, CVTheme.danger]]) {
                    const button = createTemporaryObject(buttonComponent, stage, {kind: kind})
                    waitForRendering(button)
                    // Left of the title, inside the rounded face.
                    verify(colourNear(colourAt(button, 6, button.height / 2), fill),
                           appearance + " kind " + kind + ": " + colourAt(button, 6, button.height / 2))
                    const label = button.kind === CVButton.Standard ? CVTheme.label : Qt.rgba(1, 1, 1, 1)
                    compare(button.foreground, label)
                }
            })
        }

        function test_hoverAndPressDarkenTheFaceAndFocusDrawsTheRing() {
            verify(TestEnvironment.setDefault("app.appearance", "light"))
            const button = createTemporaryObject(buttonComponent, stage, {x: 20, y: 20})
            waitForRendering(button)
            const plain = colourAt(button, 6, button.height / 2)
            mouseMove(button, 6, button.height / 2)
            tryVerify(() => button.hovered)
            waitForRendering(button)
            const hovered = colourAt(button, 6, button.height / 2)
            mousePress(button, 6, button.height / 2)
            waitForRendering(button)
            const pressed = colourAt(button, 6, button.height / 2)
            mouseRelease(button, 6, button.height / 2)
            verify(hovered.r < plain.r && pressed.r < hovered.r, [plain, hovered, pressed].join(" "))

            const ring = findChild(button, "focusRing")
            verify(!ring.visible)
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(ring.visible)
            compare(ring.border.color, CVTheme.accent)
        }

        function test_snapshotsOfEveryState() {
            const item = createTemporaryObject(gallery, stage)
            const buttons = []
            for (let index = 0; index < 15; ++index)
                buttons.push(findChild(item, "button_" + index))
            // Rows of normal, hovered, pressed, disabled and focused buttons: the pointer rests
            // on the second row's first button, presses the third row's second, and the fifth
            // row's first has the keyboard focus.
            buttons[12].forceActiveFocus(Qt.TabFocusReason)
            mouseMove(buttons[3], 6, 6)
            tryVerify(() => buttons[3].hovered)
            mousePress(buttons[7], 6, 6)
            saveSnapshots(item, "buttons")
            mouseRelease(buttons[7], 6, 6)
        }
    }
}

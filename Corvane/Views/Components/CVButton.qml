// The push button of the shared views, drawn in the theme: `Standard` (the surface with a hairline
// and the label colour), `Prominent` (white on the accent) or `Destructive` (white on the danger
// colour), in the regular or the `Large` control size (a prominent action of its own, such as the
// selection bar's, at least `minimumWidth` wide). The pointer over a regular button lightens or
// darkens it, a press darkens it more, a disabled button fades, and keyboard focus draws the
// accent ring around it; under increased contrast the standard button's outline is the opaque
// border. A click, Space or Return emits `clicked`; `help` shows as a tooltip and is the
// accessible description.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: button

    enum Kind { Standard, Prominent, Destructive }
    enum Size { Regular, Large }

    property string title
    property string symbol
    property string help
    property int kind: CVButton.Standard
    property int size: CVButton.Regular
    readonly property bool large: size === CVButton.Large
    property real minimumWidth: large ? 0 : 64
    property bool increasedContrast: CVTheme.increasedContrast
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed

    readonly property color fill: kind === CVButton.Prominent ? CVTheme.accent
                                : kind === CVButton.Destructive ? CVTheme.danger
                                : CVTheme.surface
    readonly property color foreground: kind === CVButton.Standard ? CVTheme.label : "white"

    signal clicked()

    function activate() {
        if (button.enabled)
            button.clicked()
    }

    // Whole pixels, so the hairline on the right edge is not blurred away.
    implicitWidth: large ? Math.max(minimumWidth, label.implicitWidth + 2 * CVTheme.spacingAmple)
                         : Math.max(minimumWidth, Math.ceil(label.implicitWidth + 2 * CVTheme.spacingRelaxed))
    // The large and the regular control heights.
    implicitHeight: large ? 30 : 26
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: title
    // A help that only repeats the name would be read twice.
    Accessible.description: help !== Accessible.name ? help : ""
    Accessible.onPressAction: button.activate()
    Keys.onSpacePressed: button.activate()
    Keys.onReturnPressed: button.activate()
    Keys.onEnterPressed: button.activate()

    Rectangle {
        objectName: "buttonFace"
        anchors.fill: parent
        radius: CVTheme.radiusControl
        color: button.fill
        border.width: button.kind !== CVButton.Standard ? 0
                      : button.increasedContrast ? CVTheme.lineRegular : CVTheme.hairline
        border.color: button.increasedContrast ? CVTheme.border : CVTheme.subtleBorder

        // Hover and press: the label colour over a standard face, black over a coloured one.
        Rectangle {
            objectName: "buttonState"
            anchors.fill: parent
            radius: parent.radius
            color: button.kind === CVButton.Standard ? CVTheme.label : "black"
            opacity: !button.enabled ? 0 : button.pressed ? (button.large ? 0.15 : 0.14)
                     : button.hovered && !button.large ? 0.06 : 0
        }
    }

    CVFocusRing {}

    Row {
        id: label
        anchors.centerIn: parent
        spacing: CVTheme.spacingCompact

        CVSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol !== ""
            symbol: button.symbol
            color: button.foreground
            size: CVTheme.fontCallout
            weight: button.large ? Font.DemiBold : Font.Normal
            Accessible.ignored: true
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            textFormat: Text.PlainText
            font.pixelSize: button.large ? CVTheme.fontCallout : CVTheme.fontBody
            font.weight: button.kind === CVButton.Standard ? Font.Normal : Font.DemiBold
            color: button.foreground
            Accessible.ignored: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.activate()
    }

    Controls.ToolTip {
        visible: area.containsMouse && button.help !== ""
        delay: 600
        text: button.help
    }
}

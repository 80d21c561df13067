// The prominent, accent-tinted button of the shared views, in the large control size: a symbol
// and a title in white on the accent colour. Disabled, it fades; `help` shows as a tooltip and is
// the accessible description. A click, Space or Return emits `clicked`.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: button

    property string title
    property string symbol
    property string help
    property real minimumWidth: 0

    signal clicked()

    function activate() {
        if (button.enabled)
            button.clicked()
    }

    implicitWidth: Math.max(minimumWidth, label.implicitWidth + 28)
    implicitHeight: 30
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: help
    Accessible.onPressAction: button.activate()
    Keys.onSpacePressed: button.activate()
    Keys.onReturnPressed: button.activate()
    Keys.onEnterPressed: button.activate()

    Rectangle {
        anchors.fill: parent
        radius: CVTheme.radiusControl
        color: CVTheme.accent

        Rectangle {
            // Pressed: a little darker.
            anchors.fill: parent
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.15)
            visible: area.pressed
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
            color: "white"
            size: 12
            weight: Font.DemiBold
            Accessible.ignored: true
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCallout
            font.weight: Font.DemiBold
            color: "white"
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

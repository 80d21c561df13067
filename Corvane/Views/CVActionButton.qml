// The prominent, accent-tinted button of the shared views, in the large control size: a symbol
// and a title in white on the accent colour. Disabled, it fades; `help` shows as a tooltip.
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

    implicitWidth: Math.max(minimumWidth, label.implicitWidth + 28)
    implicitHeight: 30
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: help
    Accessible.onPressAction: if (button.enabled) button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()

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

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: CVTheme.radiusSheet
        color: "transparent"
        border.width: 2
        border.color: CVTheme.accent
        opacity: 0.5
        visible: button.activeFocus
    }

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
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCallout
            font.weight: Font.DemiBold
            color: "white"
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }

    Controls.ToolTip {
        visible: area.containsMouse && button.help !== ""
        delay: 600
        text: button.help
    }
}

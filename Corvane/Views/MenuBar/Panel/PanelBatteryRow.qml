// The panel's battery row: the charge, the power state and a ring of the charge.
import QtQuick
import QtQuick.Shapes
import Corvane

Rectangle {
    id: row

    // The model's battery values.
    property panelBattery battery

    implicitHeight: 56
    radius: CVTheme.radiusSheet
    color: CVTheme.surface
    border.width: CVTheme.hairline
    border.color: CVTheme.subtleBorder
    Accessible.role: Accessible.StaticText
    Accessible.name: L10n.string("menupanel.battery") + " " + (battery.charge || "—") + " " + (battery.status || "")

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 11 // no spacing token is 11
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingTight
        Text {
            textFormat: Text.PlainText
            text: L10n.string("menupanel.battery")
            font.pixelSize: CVTheme.fontFootnote
            font.weight: Font.DemiBold
            color: CVTheme.secondary
        }
        Row {
            spacing: CVTheme.spacingStandard
            Text {
                id: charge
                textFormat: Text.PlainText
                text: row.battery.charge ? row.battery.charge : "—"
                font.pixelSize: 23 // the charge numeral, larger than any text style
                font.weight: Font.DemiBold
                color: CVTheme.label
            }
            Text {
                textFormat: Text.PlainText
                anchors.baseline: charge.baseline
                text: row.battery.status || ""
                font.pixelSize: CVTheme.fontSubheadline
                color: CVTheme.secondary
            }
        }
    }

    Item {
        id: ring
        anchors.right: parent.right
        anchors.rightMargin: 11 // no spacing token is 11
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        Accessible.ignored: true
        readonly property var arc: row.battery.arc

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Qt.rgba(CVTheme.secondary.r, CVTheme.secondary.g, CVTheme.secondary.b, 0.15)
                strokeWidth: 3
                fillColor: "transparent"
                PathAngleArc { centerX: 17; centerY: 17; radiusX: 15.5; radiusY: 15.5; startAngle: 0; sweepAngle: 360 }
            }
            ShapePath {
                strokeColor: ring.arc === undefined ? "transparent" : CVTheme.mint
                strokeWidth: 3
                capStyle: ShapePath.RoundCap
                fillColor: "transparent"
                PathAngleArc {
                    centerX: 17; centerY: 17; radiusX: 15.5; radiusY: 15.5
                    startAngle: -90
                    sweepAngle: ring.arc === undefined ? 0 : 360 * ring.arc
                }
            }
        }
        CVSymbol {
            anchors.centerIn: parent
            symbol: row.battery.charging ? "bolt.fill" : "battery.100percent"
            size: 13
            color: CVTheme.secondary
        }
    }
}

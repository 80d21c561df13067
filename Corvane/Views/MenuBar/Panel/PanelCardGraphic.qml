// The small graphic of a metric card: core bars, a fill track, a sparkline or the fan note, as
// the card's values say. Only the graphic shown is made.
import QtQuick
import Corvane

Item {
    id: graphic

    property panelCard card
    property color tint: CVTheme.mint

    implicitHeight: 24

    Loader {
        id: shown
        anchors.fill: parent
        sourceComponent: graphic.card.graphic === PanelGraphic.CoreBars ? barsGraphic
                       : graphic.card.graphic === PanelGraphic.Fill ? fillGraphic
                       : graphic.card.graphic === PanelGraphic.FanReading ? fanGraphic
                       : sparklineGraphic
    }

    // A loaded item can't see this file's ids, so its values are bound from here.
    Binding {
        target: shown.item as PanelCoreBars
        property: "values"
        value: graphic.card.series
    }
    Binding {
        target: shown.item as PanelCoreBars
        property: "tint"
        value: graphic.tint
    }
    Binding {
        target: shown.item as PanelFill
        property: "value"
        value: graphic.card.fill
    }
    Binding {
        target: shown.item as PanelFill
        property: "tint"
        value: graphic.tint
    }
    Binding {
        target: shown.item as PanelSparkline
        property: "values"
        value: graphic.card.series
    }
    Binding {
        target: shown.item as PanelSparkline
        property: "maximum"
        value: graphic.card.maximum
    }
    Binding {
        target: shown.item as PanelSparkline
        property: "tint"
        value: graphic.tint
    }

    Component {
        id: barsGraphic
        PanelCoreBars {}
    }
    Component {
        id: fillGraphic
        PanelFill {}
    }
    Component {
        id: sparklineGraphic
        PanelSparkline {}
    }
    Component {
        id: fanGraphic
        Row {
            spacing: CVTheme.spacingTight
            CVSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "waveform.path"
                size: 11
                color: CVTheme.secondary
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.string("menupanel.fan_reading")
                font.pixelSize: CVTheme.fontFootnote
                color: CVTheme.secondary
            }
        }
    }
}

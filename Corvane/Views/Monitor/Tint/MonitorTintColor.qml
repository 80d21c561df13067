// The palette colour of a monitor tint (MonitorTone.Tint), following the theme.
import QtQuick
import Corvane

QtObject {
    property int tint: MonitorTone.Label

    readonly property color color: {
        switch (tint) {
        case MonitorTone.Secondary: return CVTheme.secondary
        case MonitorTone.Tertiary: return CVTheme.tertiary
        case MonitorTone.Accent: return CVTheme.accent
        case MonitorTone.Success: return CVTheme.success
        case MonitorTone.Warning: return CVTheme.warning
        case MonitorTone.Danger: return CVTheme.danger
        case MonitorTone.Chart1: return CVTheme.chart1
        case MonitorTone.Chart2: return CVTheme.chart2
        case MonitorTone.Chart3: return CVTheme.chart3
        case MonitorTone.Chart4: return CVTheme.chart4
        default: return CVTheme.label
        }
    }
}

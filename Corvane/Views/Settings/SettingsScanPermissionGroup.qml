// The scan permission card: what reading the disk needs on Linux, and the residual matching that
// is always on.
import QtQuick
import Corvane

SettingsGroup {
    title: L10n.string("settings.scan_permission")

    Text {
        objectName: "settings.fda_body"
        x: 14
        width: parent.width - 28
        // The grouped rows' text inset, between two spacing steps.
        topPadding: 9
        bottomPadding: 9
        text: L10n.string("settings.fda_body")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: CVTheme.fontCallout
        color: CVTheme.secondary
    }

    CVRowSeparator {
        width: parent.width
        leading: 14
    }

    SettingsRow {
        showLine: false
        title: L10n.string("settings.residual_match")
        CVSymbol {
            symbol: "checkmark"
            size: 13
            color: CVTheme.success
        }
    }
}

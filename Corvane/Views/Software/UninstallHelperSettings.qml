// The privileged helper panel: its state, what it may do, the buttons that turn it on and off,
// a busy mark while one runs, and the failure of the last one. It reads the state when it shows
// and whenever the application becomes active again.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Column {
    id: panel

    property UninstallHelperSettingsModel model: null

    width: parent ? parent.width : implicitWidth
    padding: CVTheme.spacingRelaxed
    spacing: CVTheme.spacingMedium

    Component.onCompleted: if (panel.model) panel.model.refresh()
    Connections {
        target: L10n
        function onLanguageChanged() { if (panel.model) panel.model.retranslate() }
    }
    Connections {
        target: Application
        function onActiveChanged() {
            if (Application.active && panel.model)
                panel.model.refresh()
        }
    }

    Text {
        objectName: "helperStateLine"
        width: panel.width - 2 * panel.padding
        text: panel.model ? panel.model.stateLine : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: CVTheme.fontBody
        color: CVTheme.label
    }
    Text {
        objectName: "helperScope"
        width: panel.width - 2 * panel.padding
        text: L10n.string("uninstall.helper.scope")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: CVTheme.fontCaption
        color: CVTheme.secondary
    }
    Row {
        spacing: CVTheme.spacingStandard
        enabled: panel.model !== null && !panel.model.busy
        CVButton {
            objectName: "helperDisable"
            visible: panel.model !== null && panel.model.showsDisable
            title: L10n.string("uninstall.helper.disable")
            onClicked: panel.model.perform(true)
        }
        CVButton {
            objectName: "helperEnable"
            // Left out, not greyed, while this installation has no helper to turn on.
            visible: panel.model !== null && !panel.model.showsDisable && panel.model.state !== UninstallHelperSettingsModel.Unavailable
            title: L10n.string("uninstall.helper.enable")
            onClicked: panel.model.perform(false)
        }
        Controls.BusyIndicator {
            objectName: "helperBusy"
            visible: panel.model !== null && panel.model.busy
            running: visible
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: L10n.string("uninstall.helper.updating")
        }
    }
    Repeater {
        model: panel.model ? panel.model.failure : []
        UninstallErrorRow {
            id: errorRow
            required property uninstallError modelData
            width: panel.width - 2 * panel.padding
            entry: modelData
            tint: CVTheme.warning
            // The helper's failures name no file to show.
            onRevealRequested: errorRow.revealUnavailable = true
        }
    }
}

// The notice at the top of the window that the settings were reset: why, where the old file was
// kept (or that it was left in place), a button that shows it in the file manager and one that
// dismisses the notice for the rest of this run.
import QtQuick
import Corvane

Rectangle {
    id: banner

    required property SettingsResetNotice notice

    objectName: "settingsResetBanner"
    visible: notice.shown
    implicitHeight: buttons.beside ? Math.max(column.implicitHeight, buttons.height) + 24
                                   : buttons.y + buttons.height + 12
    radius: 12
    color: CVTheme.surface
    border.width: 1
    border.color: CVTheme.subtleBorder
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title.text

    CVSymbol {
        id: icon
        x: 14
        y: 14
        symbol: "exclamationmark.triangle"
        size: 16
        color: CVTheme.warning
        Accessible.ignored: true
    }

    Column {
        id: column
        x: icon.x + icon.width + 10
        y: 12
        width: (buttons.beside ? buttons.x - 12 : banner.width - 14) - x
        spacing: 3

        Text {
            id: title
            objectName: "settingsResetTitle"
            width: parent.width
            text: L10n.string("settings_reset.title")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontBody
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Text {
            objectName: "settingsResetMessage"
            width: parent.width
            text: banner.notice.movedAside
                  ? L10n.format("settings_reset.moved", [banner.notice.keptPath])
                  : L10n.format("settings_reset.kept", [banner.notice.settingsPath])
            textFormat: Text.PlainText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.pixelSize: CVTheme.fontCallout
            font.weight: CVTheme.weightCallout
            color: CVTheme.secondary
        }
    }

    Row {
        id: buttons
        // Beside the text while there is room, else below it.
        readonly property bool beside: banner.width >= 560
        x: beside ? banner.width - 12 - width : column.x
        y: beside ? 12 : column.y + column.implicitHeight + 10
        spacing: 8

        CVButton {
            objectName: "settingsReset.showFile"
            title: L10n.string("settings_reset.show_file")
            symbol: "folder"
            onClicked: banner.notice.showFile()
        }
        CVButton {
            objectName: "settingsReset.dismiss"
            title: L10n.string("settings_reset.dismiss")
            onClicked: banner.notice.dismiss()
        }
    }
}

// The general card: the menu bar item with its icon preview and chips (only while the item is
// on) and, on a desktop without a tray, why no icon shows; launch at login with its hint, the
// appearance and the interface language.
import QtQuick
import Corvane

SettingsGroup {
    id: group

    required property SettingsPageModel model

    title: L10n.string("settings.general")

    SettingsRow {
        title: L10n.string("settings.menubar")
        Column {
            spacing: CVTheme.spacingTight
            CVSwitch {
                objectName: "settings.menubar"
                anchors.right: parent.right
                title: L10n.string("settings.menubar")
                on: group.model.showMenuBar
                onToggled: on => group.model.showMenuBar = on
            }
            SettingsHint {
                objectName: "settings.menubar_no_tray"
                visible: !group.model.trayAvailable
                text: L10n.string("settings.menubar_no_tray")
                color: CVTheme.secondary
            }
        }
    }

    SettingsMenuBarPreviewRow {
        visible: group.model.showMenuBar
        model: group.model
    }

    SettingsRow {
        visible: group.model.showMenuBar
        title: L10n.string("settings.menubar_cpu")
        CVSwitch {
            objectName: "settings.menubar_cpu"
            title: L10n.string("settings.menubar_cpu")
            on: group.model.menuBarShowCPU
            onToggled: on => group.model.menuBarShowCPU = on
        }
    }

    SettingsRow {
        visible: group.model.showMenuBar
        title: L10n.string("settings.menubar_ram")
        CVSwitch {
            objectName: "settings.menubar_ram"
            title: L10n.string("settings.menubar_ram")
            on: group.model.menuBarShowRAM
            onToggled: on => group.model.menuBarShowRAM = on
        }
    }

    SettingsRow {
        title: L10n.string("settings.launch_at_login")
        Column {
            spacing: CVTheme.spacingTight
            CVSwitch {
                objectName: "settings.launch_at_login"
                anchors.right: parent.right
                title: L10n.string("settings.launch_at_login")
                on: group.model.launchAtLogin
                onToggled: on => group.model.requestLaunchAtLogin(on)
            }
            SettingsHint {
                objectName: "settings.launch_hint"
                visible: group.model.launchAtLoginHint !== ""
                text: group.model.launchAtLoginHint
                color: CVTheme.warning
            }
        }
    }

    SettingsRow {
        title: L10n.string("settings.appearance")
        SettingsPicker {
            objectName: "settings.appearance"
            accessibleName: L10n.string("settings.appearance")
            options: [L10n.string("settings.appearance_system"),
                      L10n.string("settings.appearance_light"),
                      L10n.string("settings.appearance_dark")]
            current: group.model.appearanceIndex
            onPicked: index => group.model.appearanceIndex = index
        }
    }

    SettingsRow {
        showLine: false
        title: L10n.string("settings.language")
        SettingsPicker {
            objectName: "settings.language"
            accessibleName: L10n.string("settings.language")
            // Each language by its own name, in either interface language.
            options: ["中文", "English"]
            current: group.model.languageIndex
            onPicked: index => group.model.languageIndex = index
        }
    }
}

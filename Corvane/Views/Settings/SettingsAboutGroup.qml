// The about card: replaying the usage guide, the version, the support address and the web site.
// A missing version, address or site shows "—" without a link.
import QtQuick
import Corvane

SettingsGroup {
    id: group

    required property SettingsPageModel model

    title: L10n.string("settings.about")

    SettingsRow {
        title: L10n.string("guide.settings")
        CVButton {
            objectName: "settings.usageGuide"
            title: L10n.string("guide.show")
            onClicked: UsageGuideState.replay()
        }
    }

    SettingsRow {
        title: L10n.string("settings.version")
        Text {
            objectName: "settings.version"
            text: group.model.versionText
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }
    }

    SettingsRow {
        title: L10n.string("settings.email")
        SettingsLink {
            objectName: "settings.email"
            text: group.model.emailText
            url: group.model.emailURL
            accessibleName: group.model.emailText
            help: L10n.string("settings.email_hint")
        }
    }

    SettingsRow {
        showLine: false
        title: L10n.string("settings.website")
        SettingsLink {
            objectName: "settings.website"
            text: group.model.websiteText
            url: group.model.websiteURL
            external: true
            accessibleName: L10n.string("settings.website") + ", " + group.model.websiteText
            help: L10n.string("settings.website_hint")
        }
    }
}

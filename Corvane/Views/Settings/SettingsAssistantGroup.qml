// The assistant and privacy card. The public address lookup switch: where the build has no echo
// service it is off and unavailable, with a note why, and stores nothing. The assistant's rows,
// sheets and confirmations follow when the page has the assistant section's model.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

SettingsGroup {
    id: group

    required property SettingsPageModel model

    title: L10n.string("settings.ai_privacy")

    SettingsRow {
        showLine: !group.model.publicIPLookupAvailable || group.model.assistant !== null
        title: L10n.string("settings.public_ip")
        CVSwitch {
            objectName: "settings.public_ip"
            title: L10n.string("settings.public_ip")
            available: group.model.publicIPLookupAvailable
            unavailableReason: L10n.string("settings.public_ip_unavailable")
            on: group.model.publicIPLookupEnabled
            onToggled: on => group.model.publicIPLookupEnabled = on
        }
    }

    Text {
        objectName: "settings.public_ip_unavailable"
        visible: !group.model.publicIPLookupAvailable
        x: 14
        width: parent.width - 28
        bottomPadding: 9 // the grouped rows' text inset, between two spacing steps
        text: L10n.string("settings.public_ip_unavailable")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: CVTheme.fontCaption
        color: CVTheme.secondary
    }

    CVRowSeparator {
        visible: !group.model.publicIPLookupAvailable && group.model.assistant !== null
        width: parent.width
        leading: 14
    }

    // The assistant's rows and sheets are built only when the page has the assistant section.
    Repeater {
        model: group.model.assistant !== null ? 1 : 0
        SettingsAssistantRows {
            width: parent ? parent.width : 0
            assistant: group.model.assistant
        }
    }

    // Loaded from their file rather than made by a repeater, so that the sheets' popups stay among
    // the page's objects.
    Loader {
        id: sheets
        active: group.model.assistant !== null
        Component.onCompleted: group.loadSheets()
    }
    onModelChanged: loadSheets()
    function loadSheets() {
        sheets.setSource("SettingsAssistantSheets.qml", {assistant: group.model.assistant})
    }
}

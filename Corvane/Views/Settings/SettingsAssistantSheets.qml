// The assistant section's sheets and confirmations over the window: the local model sheet, the
// cloud profiles sheet, the privacy confirmation and the key deletion confirmation. Each is shown
// while the section model says so and reports to it.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as T
import Corvane

Item {
    id: sheets

    required property AssistantSettingsModel assistant

    width: 0
    height: 0

    CVPopupName {
        popup: localSheet
        name: L10n.string("settings.local_models")
    }
    Controls.Popup {
        id: localSheet
        objectName: "settings.localModelsSheet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        focus: true
        closePolicy: Controls.Popup.NoAutoClose
        visible: sheets.assistant.showLocalModels
        background: null
        // The picker is built only while it shows.
        FocusScope {
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            focus: true
            Repeater {
                model: localSheet.visible ? 1 : 0
                LocalModelsPicker {
                    model: sheets.assistant.localPicker
                    focus: true
                    onDismissed: sheets.assistant.closeLocalModels()
                }
            }
        }
    }

    // The sheet keeps the model it was made with: it goes before the section drops that model.
    Connections {
        target: sheets.assistant
        function onCloudSheetChanged() {
            if (sheets.assistant.cloudSheet !== null) {
                cloudLoader.sheetModel = sheets.assistant.cloudSheet
                cloudLoader.setSource("CloudProfilesSheet.qml", {model: cloudLoader.sheetModel, focus: true})
            } else {
                cloudLoader.source = ""
                cloudLoader.sheetModel = null
            }
        }
    }

    CVPopupName {
        popup: cloudSheet
        name: cloudLoader.sheetModel ? cloudLoader.sheetModel.title : ""
    }
    Controls.Popup {
        id: cloudSheet
        objectName: "settings.cloudSheet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        focus: true
        closePolicy: Controls.Popup.NoAutoClose
        visible: cloudLoader.item !== null
        background: null
        // Loaded from its file with its model rather than made by a repeater, so that the sheet's
        // own confirmations stay among the page's objects.
        Loader {
            id: cloudLoader
            property CloudProfilesSheetModel sheetModel: null
            focus: true
        }
    }

    SettingsConfirmDialog {
        objectName: "settings.privacyConfirm"
        shown: sheets.assistant.showPrivacyConfirm
        title: L10n.string("settings.cloud_confirm_title")
        message: L10n.string("settings.cloud_confirm_body")
        cancelRole: "local"
        buttons: [
            {title: L10n.string("settings.cloud_confirm_ok"), kind: CVButton.Prominent, role: "ok"},
            {title: L10n.string("settings.cloud_confirm_local"), kind: CVButton.Standard,
             role: "local"},
            {title: L10n.string("settings.cloud_confirm_off"), kind: CVButton.Destructive,
             role: "off"}
        ]
        onChosen: role => sheets.assistant.answerPrivacy(role === "ok" ? 0 : role === "local" ? 1 : 2)
    }

    SettingsConfirmDialog {
        objectName: "settings.deleteKeyConfirm"
        shown: sheets.assistant.showDeleteKeyConfirm
        title: L10n.string("settings.api_delete_key_title")
        message: L10n.string("settings.api_delete_key_body")
        buttons: [
            {title: L10n.string("settings.api_delete_key"), kind: CVButton.Destructive,
             role: "delete"},
            {title: L10n.string("common.cancel"), kind: CVButton.Standard, role: "cancel"}
        ]
        onChosen: role => sheets.assistant.answerDeleteKey(role === "delete")
    }
}

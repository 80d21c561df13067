// The cloud profiles sheet's editor of one profile: name, base address, the masked key and the
// model, with the live endpoint hint, and Cancel and Store. The name field takes the focus.
import QtQuick
import Corvane

Item {
    id: editor

    required property CloudProfilesSheetModel model

    CVCard {
        x: 8
        y: 8
        width: parent.width - 16
        padding: 0

        Column {
            id: fields
            width: parent.width

            SettingsRow {
                title: L10n.string("settings.api_name")
                SettingsTextField {
                    objectName: "cloudSheet.name"
                    width: 240
                    placeholder: L10n.string("settings.api_name")
                    text: editor.model.editName
                    onEdited: text => editor.model.editName = text
                    onAccepted: editor.model.returnPressed()
                    Component.onCompleted: input.forceActiveFocus()
                }
            }
            SettingsRow {
                title: L10n.string("settings.api_base_url")
                SettingsTextField {
                    objectName: "cloudSheet.baseURL"
                    width: 240
                    placeholder: "https://…/v1"
                    text: editor.model.editBaseURL
                    onEdited: text => editor.model.editBaseURL = text
                    onAccepted: editor.model.returnPressed()
                }
            }
            SettingsRow {
                title: L10n.string("settings.api_key")
                SettingsTextField {
                    objectName: "cloudSheet.apiKey"
                    width: 240
                    masked: true
                    placeholder: L10n.string("settings.api_key")
                    text: editor.model.editAPIKey
                    onEdited: text => editor.model.editAPIKey = text
                    onAccepted: editor.model.returnPressed()
                }
            }
            SettingsRow {
                title: L10n.string("settings.model")
                showLine: editor.model.liveHint !== ""
                SettingsTextField {
                    objectName: "cloudSheet.model"
                    width: 240
                    placeholder: "gpt-4o-mini"
                    text: editor.model.editModel
                    onEdited: text => editor.model.editModel = text
                    onAccepted: editor.model.returnPressed()
                }
            }
            Text {
                objectName: "cloudSheet.liveHint"
                visible: text !== ""
                x: 14
                width: parent.width - 28
                topPadding: CVTheme.spacingStandard
                bottomPadding: CVTheme.spacingStandard
                text: editor.model.liveHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontSubheadline
                color: editor.model.liveHintIsWarning ? CVTheme.warning : CVTheme.secondary
            }
        }
    }

    Item {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 26 + 24
        CVButton {
            objectName: "cloudSheet.editCancel"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            title: L10n.string("common.cancel")
            onClicked: editor.model.cancelEdit()
        }
        CVButton {
            objectName: "cloudSheet.store"
            anchors.right: parent.right
            anchors.rightMargin: CVTheme.spacingLoose
            anchors.verticalCenter: parent.verticalCenter
            kind: CVButton.Prominent
            enabled: editor.model.canStore
            title: L10n.string("settings.api_store")
            onClicked: editor.model.store()
        }
    }
}

// The cloud profiles sheet: the list of profiles with the active one marked, Add, Edit and
// Delete, an editor with a masked key field and the live endpoint hint, and Cancel and Done. Return
// stores an open editor, otherwise it is Done. The model decides everything; the key appears only
// as dots in the editor. While the editor is open the header names the profile and only the
// editor's own buttons show, so no Cancel there can drop what was stored before.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

CVSheet {
    id: sheet

    required property CloudProfilesSheetModel model

    width: 440
    height: 420
    title: sheet.model.title
    // Escape goes on to the popup that holds the sheet.
    escapeCancels: false
    hasDefault: true
    onAccepted: sheet.model.returnPressed()
    border.width: CVTheme.increasedContrast ? CVTheme.lineRegular : CVTheme.hairline
    clip: true

    Column {
        anchors.fill: parent

        Item {
            id: header
            width: parent.width
            height: 58
            Text {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32 - (headerButtons.visible ? headerButtons.width + 8 : 0)
                objectName: "cloudSheet.title"
                text: sheet.model.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontTitle3
                font.weight: Font.DemiBold
                color: CVTheme.label
            }
            Row {
                id: headerButtons
                visible: !sheet.model.editing
                anchors.right: parent.right
                anchors.rightMargin: CVTheme.spacingLoose
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingStandard
                CVButton {
                    objectName: "cloudSheet.cancel"
                    title: L10n.string("common.cancel")
                    onClicked: sheet.model.cancel()
                }
                CVButton {
                    objectName: "cloudSheet.done"
                    kind: CVButton.Prominent
                    title: L10n.string("common.done")
                    onClicked: sheet.model.done()
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: CVTheme.separator
        }

        Item {
            width: parent.width
            height: sheet.height - header.height - 1 - (hint.visible ? hint.implicitHeight : 0)

            // The list, or the editor while one is open; each is built only while it shows.
            Repeater {
                model: sheet.model.editing ? 0 : 1
                CloudProfilesList {
                    anchors.fill: parent
                    model: sheet.model
                    // Return reaches the sheet again once the editor has gone.
                    Component.onCompleted: sheet.forceActiveFocus()
                }
            }
            Repeater {
                model: sheet.model.editing ? 1 : 0
                CloudProfilesEditor {
                    anchors.fill: parent
                    model: sheet.model
                }
            }
        }

        Text {
            id: hint
            objectName: "cloudSheet.endpointHint"
            x: 16
            width: parent.width - 32
            bottomPadding: CVTheme.spacingStandard
            // The editor's live hint already says it; a second line would move the buttons.
            visible: text !== "" && !sheet.model.editing
            text: sheet.model.endpointHint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontSubheadline
            color: CVTheme.warning
        }
    }

    SettingsConfirmDialog {
        objectName: "cloudSheet.deleteConfirm"
        shown: sheet.model.showDeleteConfirm
        title: sheet.model.deleteConfirmTitle
        message: L10n.string("settings.api_delete_body")
        buttons: [
            {title: L10n.string("settings.api_delete"), kind: CVButton.Destructive,
             role: "delete"},
            {title: L10n.string("common.cancel"), kind: CVButton.Standard, role: "cancel"}
        ]
        onChosen: role => sheet.model.answerDelete(role === "delete")
    }

    SettingsConfirmDialog {
        objectName: "cloudSheet.privacyConfirm"
        shown: sheet.model.showPrivacy
        title: L10n.string("settings.cloud_confirm_title")
        message: L10n.string("settings.cloud_confirm_body")
        buttons: [
            {title: L10n.string("settings.cloud_confirm_ok"), kind: CVButton.Prominent, role: "ok"},
            {title: L10n.string("common.cancel"), kind: CVButton.Standard, role: "cancel"}
        ]
        onChosen: role => role === "ok" ? sheet.model.confirmPrivacy() : sheet.model.cancelPrivacy()
    }
}

// The cloud profiles sheet: the list of profiles with the active one marked, Add, Edit and
// Delete, an editor with a masked key field and the live endpoint hint, and Cancel and Done. Return
// stores an open editor, otherwise it is Done. The model decides everything; the key appears only
// as dots in the editor. While the editor is open the header names the profile and only the
// editor's own buttons show, so no Cancel there can drop what was stored before.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: sheet

    required property CloudProfilesSheetModel model

    width: 440
    height: 420
    color: CVTheme.content
    radius: CVTheme.radiusSheet
    border.width: CVTheme.increasedContrast ? CVTheme.lineRegular : CVTheme.hairline
    border.color: CVTheme.border
    clip: true

    Keys.onReturnPressed: sheet.model.returnPressed()
    Keys.onEnterPressed: sheet.model.returnPressed()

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

            Loader {
                anchors.fill: parent
                sourceComponent: sheet.model.editing ? editForm : listPane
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

    Component {
        id: listPane
        Item {
            // Return reaches the sheet again once the editor has gone.
            Component.onCompleted: sheet.forceActiveFocus()

            Text {
                objectName: "cloudSheet.empty"
                visible: sheet.model.rows.length === 0
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -bottomBar.height / 2
                text: L10n.string("settings.api_empty")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontBody
                color: CVTheme.secondary
            }

            Flickable {
                id: flick
                visible: sheet.model.rows.length > 0
                width: parent.width
                height: parent.height - bottomBar.height
                contentHeight: list.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Controls.ScrollBar.vertical: Controls.ScrollBar {
                    id: scrollBar
                    policy: list.height > flick.height ? Controls.ScrollBar.AlwaysOn
                                                       : Controls.ScrollBar.AlwaysOff
                }

                Column {
                    id: list
                    // The rows end where the scroll bar begins.
                    width: flick.width - (scrollBar.policy === Controls.ScrollBar.AlwaysOn
                                          ? scrollBar.width : 0)
                    Repeater {
                        model: sheet.model.rows
                        delegate: Rectangle {
                            id: profileRow
                            required property var modelData
                            required property int index
                            objectName: "cloudSheet.row" + index
                            width: list.width
                            height: Math.max(rowTexts.implicitHeight, 20) + 20
                            color: modelData.active ? CVTheme.surfaceSelected : CVTheme.surface

                            TapHandler {
                                onTapped: sheet.model.choose(profileRow.modelData.id)
                            }

                            Column {
                                id: rowTexts
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 28 - rowTrailing.width - 8
                                spacing: CVTheme.spacingHairline
                                Text {
                                    width: parent.width
                                    text: profileRow.modelData.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: CVTheme.fontHeadline
                                    font.weight: Font.Medium
                                    color: CVTheme.label
                                }
                                Text {
                                    width: parent.width
                                    text: profileRow.modelData.detail
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: CVTheme.fontSubheadline
                                    color: CVTheme.secondary
                                }
                            }

                            Row {
                                id: rowTrailing
                                anchors.right: parent.right
                                anchors.rightMargin: CVTheme.spacingAmple
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: CVTheme.spacingStandard
                                CVSymbol {
                                    objectName: "cloudSheet.activeMark"
                                    visible: profileRow.modelData.active
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbol: "checkmark.circle.fill"
                                    size: 14
                                    color: CVTheme.accent
                                }
                                CVButton {
                                    objectName: "cloudSheet.edit" + profileRow.index
                                    anchors.verticalCenter: parent.verticalCenter
                                    implicitHeight: 18
                                    title: L10n.string("settings.api_edit")
                                    onClicked: sheet.model.edit(profileRow.modelData.id)
                                }
                            }

                            CVRowSeparator {
                                visible: profileRow.index < sheet.model.rows.length - 1
                                anchors.bottom: parent.bottom
                                width: parent.width
                                leading: 14
                            }
                        }
                    }
                }
            }

            Item {
                id: bottomBar
                anchors.bottom: parent.bottom
                width: parent.width
                height: 26 + 24
                CVButton {
                    objectName: "cloudSheet.add"
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "plus"
                    title: L10n.string("settings.api_add")
                    onClicked: sheet.model.add()
                }
                CVButton {
                    objectName: "cloudSheet.delete"
                    visible: sheet.model.canDelete
                    anchors.right: parent.right
                    anchors.rightMargin: CVTheme.spacingRelaxed
                    anchors.verticalCenter: parent.verticalCenter
                    kind: CVButton.Destructive
                    title: L10n.string("settings.api_delete")
                    onClicked: sheet.model.askDelete()
                }
            }
        }
    }

    Component {
        id: editForm
        Item {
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
                            text: sheet.model.editName
                            onEdited: text => sheet.model.editName = text
                            onAccepted: sheet.model.returnPressed()
                            Component.onCompleted: input.forceActiveFocus()
                        }
                    }
                    SettingsRow {
                        title: L10n.string("settings.api_base_url")
                        SettingsTextField {
                            objectName: "cloudSheet.baseURL"
                            width: 240
                            placeholder: "https://…/v1"
                            text: sheet.model.editBaseURL
                            onEdited: text => sheet.model.editBaseURL = text
                            onAccepted: sheet.model.returnPressed()
                        }
                    }
                    SettingsRow {
                        title: L10n.string("settings.api_key")
                        SettingsTextField {
                            objectName: "cloudSheet.apiKey"
                            width: 240
                            masked: true
                            placeholder: L10n.string("settings.api_key")
                            text: sheet.model.editAPIKey
                            onEdited: text => sheet.model.editAPIKey = text
                            onAccepted: sheet.model.returnPressed()
                        }
                    }
                    SettingsRow {
                        title: L10n.string("settings.model")
                        showLine: sheet.model.liveHint !== ""
                        SettingsTextField {
                            objectName: "cloudSheet.model"
                            width: 240
                            placeholder: "gpt-4o-mini"
                            text: sheet.model.editModel
                            onEdited: text => sheet.model.editModel = text
                            onAccepted: sheet.model.returnPressed()
                        }
                    }
                    Text {
                        objectName: "cloudSheet.liveHint"
                        visible: text !== ""
                        x: 14
                        width: parent.width - 28
                        topPadding: CVTheme.spacingStandard
                        bottomPadding: CVTheme.spacingStandard
                        text: sheet.model.liveHint
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: CVTheme.fontSubheadline
                        color: sheet.model.liveHintIsWarning ? CVTheme.warning : CVTheme.secondary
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
                    onClicked: sheet.model.cancelEdit()
                }
                CVButton {
                    objectName: "cloudSheet.store"
                    anchors.right: parent.right
                    anchors.rightMargin: CVTheme.spacingLoose
                    anchors.verticalCenter: parent.verticalCenter
                    kind: CVButton.Prominent
                    enabled: sheet.model.canStore
                    title: L10n.string("settings.api_store")
                    onClicked: sheet.model.store()
                }
            }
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

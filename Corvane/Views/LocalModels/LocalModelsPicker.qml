// The sheet in which the user picks the assistant's local model: three recommended sizes, every
// other installed model, and a field for any other name, each with the one action that fits its
// state. It follows the shared model manager through `model` and hands a choice to the settings
// page through `model.chosen`; closing it never stops a running download.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: sheet

    required property LocalModelsPickerModel model
    signal dismissed()

    property string customModel: ""

    width: 480
    implicitHeight: content.implicitHeight + 40
    color: CVTheme.content

    Component.onCompleted: model.refresh()

    Keys.onEscapePressed: sheet.dismissed()

    Column {
        id: content
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 16

        Row {
            width: parent.width
            spacing: 8
            Text {
                textFormat: Text.PlainText
                id: heading
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - refreshButton.width - closeButton.width - 16
                text: L10n.string("settings.local_models")
                font.pixelSize: CVTheme.fontTitle3
                font.weight: Font.DemiBold
                color: CVTheme.label
                elide: Text.ElideRight
            }
            CVButton {
                id: refreshButton
                objectName: "localModels.refresh"
                title: L10n.string("settings.local_refresh")
                symbol: "arrow.clockwise"
                enabled: !sheet.model.isRefreshing && !sheet.model.isBusy
                onClicked: sheet.model.refresh()
            }
            CVButton {
                id: closeButton
                title: L10n.string("common.close")
                onClicked: sheet.dismissed()
            }
        }

        // No server answers: what a choice will do, or how to install one and check again.
        Column {
            visible: sheet.model.serviceMissing || sheet.model.serverInstallNeeded
            width: parent.width
            spacing: 8

            Text {
                textFormat: Text.PlainText
                objectName: "localModels.serviceMissing"
                width: parent.width
                text: sheet.model.serverNoticeKey === "" ? ""
                      : L10n.format("settings.local_service_missing", [sheet.model.endpoint]) + "\n"
                        + L10n.string(sheet.model.serverNoticeKey)
                wrapMode: Text.Wrap
                color: CVTheme.secondary
                font.pixelSize: CVTheme.fontCallout
            }
            CVButton {
                objectName: "localModels.checkAgain"
                visible: sheet.model.serverInstallNeeded
                title: L10n.string("settings.local_check_again")
                symbol: "arrow.clockwise"
                enabled: !sheet.model.isRefreshing
                onClicked: sheet.model.refresh()
            }
        }

        Flickable {
            width: parent.width
            height: Math.min(list.implicitHeight, 320)
            contentHeight: list.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

            CVGroupedList {
                id: list
                width: parent.width
                cornerRadius: 12
                Repeater {
                    model: sheet.model.rows
                    delegate: LocalModelRow {
                        required property var modelData
                        required property int index
                        width: list.width
                        row: modelData
                        picker: sheet.model
                        last: index === sheet.model.rows.length - 1
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 8
            SettingsTextField {
                id: customField
                objectName: "localModels.custom"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - customButton.width - 8
                placeholder: L10n.string("settings.local_other_model")
                text: sheet.customModel
                enabled: !sheet.model.isBusy && !sheet.model.serverInstallNeeded
                onEdited: text => sheet.customModel = text
                onAccepted: sheet.selectCustomModel()
            }
            CVButton {
                id: customButton
                objectName: "localModels.customUse"
                title: L10n.string("settings.local_download_use")
                enabled: sheet.model.acceptableCustomModel(sheet.customModel) !== ""
                onClicked: sheet.selectCustomModel()
            }
        }

        Row {
            visible: sheet.model.unlistedActiveModel !== ""
            width: parent.width
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - unlistedStage.width - unlistedCancel.width - 16
                text: sheet.model.unlistedActiveModel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: CVTheme.label
                font.pixelSize: CVTheme.fontBody
            }
            Text {
                textFormat: Text.PlainText
                id: unlistedStage
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.string(sheet.model.stageTitleKey)
                color: CVTheme.secondary
                font.pixelSize: CVTheme.fontBody
            }
            CVButton {
                id: unlistedCancel
                title: L10n.string("common.cancel")
                onClicked: sheet.model.cancel()
            }
        }
        LocalModelProgress {
            visible: sheet.model.unlistedActiveModel !== ""
            width: parent.width
            picker: sheet.model
        }

        Text {
            textFormat: Text.PlainText
            objectName: "localModels.failure"
            visible: sheet.model.failureMessageKey !== ""
            width: parent.width
            text: L10n.string(sheet.model.failureMessageKey)
            wrapMode: Text.Wrap
            color: CVTheme.warning
            font.pixelSize: CVTheme.fontCallout
            Accessible.name: text
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: L10n.string("settings.local_download_hint")
            wrapMode: Text.Wrap
            color: CVTheme.secondary
            font.pixelSize: CVTheme.fontCaption
        }
    }

    function selectCustomModel() {
        const name = sheet.model.acceptableCustomModel(sheet.customModel)
        if (name !== "") {
            sheet.model.choose(name)
        }
    }
}

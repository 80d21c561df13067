// The assistant's rows of the assistant and privacy card: the switch, the mode, the cloud
// configuration or the local model with its progress, failure and advanced endpoint, the default
// intensity, and Save and Test with the result line. Each control hands the user's change to the
// section model, which decides what is stored.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Column {
    id: rows

    required property AssistantSettingsModel assistant
    readonly property bool busy: assistant.localActiveModel !== ""

    width: parent ? parent.width : implicitWidth

    SettingsRow {
        title: L10n.string("settings.enable_ai")
        CVSwitch {
            objectName: "settings.enable_ai"
            title: L10n.string("settings.enable_ai")
            on: rows.assistant.aiEnabled
            onToggled: on => rows.assistant.setEnabledByUser(on)
        }
    }

    SettingsRow {
        title: L10n.string("settings.mode")
        SettingsSegmented {
            objectName: "settings.mode"
            accessibleName: L10n.string("settings.mode")
            options: [L10n.string("settings.mode_cloud"), L10n.string("settings.mode_local")]
            current: rows.assistant.useCloud ? 0 : 1
            onPicked: index => rows.assistant.setUseCloudByUser(index === 0)
        }
    }

    SettingsRow {
        visible: rows.assistant.useCloud
        height: visible ? implicitHeight : 0
        title: L10n.string("settings.api_config")
        Row {
            spacing: CVTheme.spacingStandard
            CVPlainButton {
                id: summaryButton
                objectName: "settings.api_config"
                anchors.verticalCenter: parent.verticalCenter
                title: rows.assistant.activeCloudSummary
                help: rows.assistant.activeCloudSummary
                onClicked: rows.assistant.openCloudSheet()
                Row {
                    spacing: CVTheme.spacingCompact
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 220)
                        horizontalAlignment: Text.AlignRight
                        text: rows.assistant.activeCloudSummary
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.pixelSize: CVTheme.fontCallout
                        color: CVTheme.secondary
                    }
                    CVSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "chevron.right"
                        size: 11
                        color: CVTheme.tertiary
                    }
                }
            }
            CVButton {
                objectName: "settings.api_delete_key"
                visible: rows.assistant.hasAPIKey
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 20
                kind: CVButton.Destructive
                title: L10n.string("settings.api_delete_key")
                onClicked: rows.assistant.askDeleteKey()
            }
        }
    }

    Column {
        visible: !rows.assistant.useCloud
        width: parent.width

        SettingsRow {
            title: L10n.string("settings.model")
            CVButton {
                objectName: "settings.local_model"
                title: rows.assistant.localModel !== "" ? rows.assistant.localModel
                                                        : L10n.string("settings.local_choose")
                symbol: "chevron.right"
                onClicked: rows.assistant.openLocalModels()
            }
        }

        Row {
            objectName: "settings.local_progress"
            visible: rows.busy
            x: 14
            width: parent.width - 28
            height: visible ? 32 : 0
            spacing: CVTheme.spacingStandard
            Controls.BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                running: parent.visible
                width: 16
                height: 16
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 16 - cancelLocal.width - 16
                text: rows.assistant.localActiveModel + " · "
                      + L10n.string(rows.assistant.localPicker.stageTitleKey)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontCaption
                color: CVTheme.label
            }
            CVButton {
                id: cancelLocal
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 22
                title: L10n.string("common.cancel")
                onClicked: rows.assistant.localPicker.cancel()
            }
        }

        CVPlainButton {
            objectName: "settings.local_failure"
            visible: rows.assistant.localPicker.failureMessageKey !== ""
            Accessible.ignored: !visible
            x: 14
            width: parent.width - 28
            height: visible ? failureText.implicitHeight + 8 : 0
            title: failureText.text
            onClicked: rows.assistant.openLocalModels()
            Text {
                id: failureText
                y: 4
                width: rows.width - 28
                text: L10n.string(rows.assistant.localPicker.failureMessageKey)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontCaption
                color: CVTheme.warning
            }
        }

        CVDisclosureButton {
            objectName: "settings.local_advanced"
            x: 14
            width: parent.width - 28
            height: 34
            enabled: !rows.busy
            opacity: enabled ? 1 : 0.45
            title: L10n.string("settings.local_advanced")
            expanded: rows.assistant.showLocalAdvanced
            onToggled: open => rows.assistant.showLocalAdvanced = open
            Row {
                y: 9
                spacing: CVTheme.spacingCompact
                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: rows.assistant.showLocalAdvanced ? "chevron.down" : "chevron.right"
                    size: 11
                    color: CVTheme.secondary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.string("settings.local_advanced")
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCallout
                    color: CVTheme.label
                }
            }
        }

        Column {
            visible: rows.assistant.showLocalAdvanced
            enabled: !rows.busy
            width: parent.width

            SettingsRow {
                // The same in every language.
                title: "Endpoint"
                SettingsTextField {
                    objectName: "settings.local_endpoint"
                    width: Math.min(260, rows.width / 2)
                    placeholder: "http://127.0.0.1:11434/v1"
                    text: rows.assistant.localEndpoint
                    onEdited: text => rows.assistant.editLocalEndpoint(text)
                    onAccepted: rows.assistant.save()
                }
            }
            SettingsRow {
                showLine: false
                title: L10n.string("settings.model")
                SettingsTextField {
                    objectName: "settings.local_model_field"
                    width: Math.min(260, rows.width / 2)
                    placeholder: L10n.string("settings.model_placeholder")
                    text: rows.assistant.localModel
                    onEdited: text => rows.assistant.editLocalModel(text)
                    onAccepted: rows.assistant.save()
                }
            }
        }

        CVRowSeparator {
            width: parent.width
            leading: 14
        }
    }

    SettingsRow {
        title: L10n.string("settings.intensity")
        SettingsPicker {
            objectName: "settings.intensity"
            implicitWidth: 100
            accessibleName: L10n.string("settings.intensity")
            options: [L10n.string("intensity.light"), L10n.string("intensity.standard"),
                      L10n.string("intensity.deep")]
            current: rows.assistant.intensityIndex
            onPicked: index => rows.assistant.intensityIndex = index
        }
    }

    SettingsRow {
        showLine: false
        title: L10n.string("settings.actions")
        Row {
            // The result line goes before the buttons so that they keep their place at the
            // trailing edge whatever it says.
            spacing: CVTheme.spacingCompact
            Text {
                objectName: "settings.saved_hint"
                anchors.verticalCenter: parent.verticalCenter
                visible: rows.assistant.savedHint !== ""
                width: Math.min(implicitWidth, Math.max(120, rows.width - 360))
                horizontalAlignment: Text.AlignRight
                text: rows.assistant.savedHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontCallout
                color: rows.assistant.savedHintIsSuccess ? CVTheme.success : CVTheme.warning
            }
            CVButton {
                objectName: "settings.save"
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 22
                kind: CVButton.Prominent
                title: L10n.string("common.save")
                onClicked: rows.assistant.save()
            }
            CVButton {
                objectName: "settings.test"
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 22
                enabled: !rows.assistant.testing
                title: rows.assistant.testing ? "\u2026" : L10n.string("settings.test")
                onClicked: rows.assistant.test()
            }
        }
    }
}

// The pet section of the settings page: its title with the import button (a cancel button while
// an import runs), the list of built-in pets and installed packs with the one in use marked, and
// the status line of the last import or removal. Not a card. Showing it lists the packs again;
// its going cancels a running import. A pack is removed only after the question is answered.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Column {
    id: section

    required property PetSettingsModel model
    // Whether the built-in previews animate; the page turns them off while the section is scrolled
    // out of sight.
    property bool previewsAnimate: true

    width: parent ? parent.width : implicitWidth
    spacing: CVTheme.spacingStandard

    Component.onCompleted: section.model.appeared()
    Component.onDestruction: {
        if (section.model)
            section.model.disappeared()
    }

    Item {
        width: parent.width
        height: Math.max(title.implicitHeight, importButton.implicitHeight)

        Text {
            id: title
            anchors.left: parent.left
            anchors.right: importButton.left
            anchors.rightMargin: CVTheme.spacingStandard
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.string("settings.pet")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontBody
            font.weight: Font.DemiBold
            color: CVTheme.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        CVButton {
            id: importButton
            objectName: "settings.import_pet"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            kind: CVButton.Prominent
            title: section.model.importing ? L10n.string("common.cancel")
                                           : L10n.string("settings.import_pet")
            symbol: section.model.importing ? "xmark" : "square.and.arrow.down"
            onClicked: {
                if (section.model.importing)
                    section.model.cancelImport()
                else
                    section.model.importPetPack()
            }
        }
    }

    Item {
        objectName: "petList"
        width: parent.width
        height: rows.height

        Rectangle {
            anchors.fill: parent
            radius: CVTheme.radiusCard
            color: CVTheme.surface
        }

        Column {
            id: rows
            width: parent.width

            Repeater {
                model: section.model.skins
                SettingsPetSkinRow {
                    required property petSkinRow modelData
                    required property int index
                    objectName: "petSkinRow." + modelData.skin
                    entry: modelData
                    selected: section.model.selectedSkin === modelData.skin
                    showLine: index < section.model.skins.length - 1
                              || section.model.packs.length > 0
                    roundsTop: index === 0
                    roundsBottom: !showLine
                    animates: section.previewsAnimate
                    onClicked: section.model.chooseSkin(modelData.skin)
                }
            }

            Repeater {
                model: section.model.packs
                SettingsPetPackRow {
                    required property petPackRow modelData
                    required property int index
                    objectName: "petPackRow." + modelData.id
                    entry: modelData
                    active: section.model.activePackId === modelData.id
                    showLine: index < section.model.packs.length - 1
                    roundsBottom: !showLine
                    onSelectRequested: section.model.selectPack(modelData.id)
                    onDeleteRequested: section.model.askRemoval(modelData.id)
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: CVTheme.radiusCard
            color: "transparent"
            border.width: CVTheme.hairline
            border.color: CVTheme.border
            opacity: 0.55
        }
    }

    Text {
        objectName: "petPackHint"
        visible: section.model.hint !== ""
        width: parent.width
        text: section.model.hint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: CVTheme.fontCallout
        color: section.model.hintIsFailure ? CVTheme.danger : CVTheme.accent
    }

    QuitConfirmDialog {
        id: removal
        objectName: "petRemovalConfirmation"
        parent: section.Window.window ? section.Window.window.contentItem : section
        confirmKind: CVButton.Destructive
        onAnswer: confirmed => {
            if (confirmed)
                section.model.removePendingPetPack()
            else
                section.model.cancelRemoval()
        }
    }

    Connections {
        target: section.model
        function onPendingRemovalChanged() {
            if (section.model.hasPendingRemoval)
                removal.ask(section.model.pendingRemovalTitle,
                            L10n.string("settings.pet_remove_body"),
                            L10n.string("settings.pet_remove_confirm"),
                            L10n.string("common.cancel"))
        }
    }
}

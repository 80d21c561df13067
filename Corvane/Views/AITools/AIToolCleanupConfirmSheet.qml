// The sheet shown before AI tool data goes to the Trash: the count and size of the frozen
// selection and every file and folder that will be moved. Confirm is live only while the frozen
// selection still matches the service (cleanable, same selection, same generation); Cancel and
// Escape close the sheet without cleaning.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

CVSheet {
    id: sheet

    property AIToolCleanupPageModel model

    implicitWidth: 560
    implicitHeight: 440
    title: L10n.string("aitools.confirm_title")
    // How much goes, told as the sheet opens.
    description: sheet.model ? sheet.model.confirmBody : ""
    onCancelled: sheet.model.cancelConfirmation()

    Column {
        id: top
        x: 20
        y: 20
        width: sheet.width - 40
        spacing: CVTheme.spacingAmple

        Text {
            width: top.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: L10n.string("aitools.confirm_title")
            font.pixelSize: CVTheme.fontTitle3
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
        Text {
            objectName: "aitools.confirmBody"
            width: top.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: sheet.model ? sheet.model.confirmBody : ""
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.label
        }
    }

    Rectangle {
        id: listFrame
        x: 20
        y: top.y + top.height + 14
        width: sheet.width - 40
        height: sheet.height - y - 14 - note.height - 14 - buttons.height - 20
        radius: CVTheme.radiusField
        color: CVTheme.surface
        border.width: CVTheme.hairline
        border.color: CVTheme.subtleBorder
        clip: true

        ListView {
            id: list
            objectName: "aitools.confirmList"
            anchors.fill: parent
            anchors.margins: CVTheme.spacingStandard
            spacing: CVTheme.spacingTight
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.model ? sheet.model.confirmResources : []
            delegate: Item {
                id: resourceRow
                required property aiToolCleanupConfirmResource modelData
                width: list.width
                height: pathText.implicitHeight + 8

                CVRowHover {
                    cornerRadius: CVTheme.radiusSmall
                }
                // Cut in the middle, so both the folder it lies in and the file's name stay in view;
                // the whole path is its tooltip and is copied from the menu.
                Text {
                    id: pathText
                    objectName: "aitools.confirmPath"
                    x: 8
                    y: 4
                    width: parent.width - 16 - bytes.width - 8
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    text: resourceRow.modelData.shown
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.description: resourceRow.modelData.path
                    font.pixelSize: CVTheme.fontCaption
                    font.family: "monospace"
                    color: CVTheme.label

                    CleanupHelpTip {
                        text: resourceRow.modelData.path
                    }
                }
                Text {
                    id: bytes
                    anchors.right: parent.right
                    anchors.rightMargin: CVTheme.spacingStandard
                    y: 4
                    textFormat: Text.PlainText
                    text: resourceRow.modelData.bytes
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: CVTheme.fontCaption
                    color: CVTheme.secondary
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: mouse => {
                        const entries = []
                        if (AIToolCleanupPageModel.pathExists(resourceRow.modelData.path))
                            entries.push({item: "reveal", title: L10n.string("diskmap.reveal"),
                                          symbol: "folder"})
                        entries.push({item: "copyPath", title: L10n.string("common.copy_path"),
                                      symbol: "doc.on.doc"})
                        pathMenu.path = resourceRow.modelData.path
                        pathMenu.entries = entries
                        pathMenu.popup(resourceRow, mouse.x, mouse.y)
                    }
                }
            }
        }
    }

    CVSymbolMenu {
        id: pathMenu
        property string path
        onChosen: entry => {
            if (entry.item === "reveal")
                sheet.model.reveal(pathMenu.path)
            else
                CVSupport.copyPath(pathMenu.path)
        }
    }

    Text {
        id: note
        x: 20
        y: listFrame.y + listFrame.height + 14
        width: sheet.width - 40
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: L10n.string("aitools.trash_note")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: CVTheme.fontCaption
        color: CVTheme.secondary
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: CVTheme.paddingSheet
        anchors.bottom: parent.bottom
        anchors.bottomMargin: CVTheme.paddingSheet
        spacing: CVTheme.spacingMedium

        CVButton {
            objectName: "aitools.confirmCancel"
            title: L10n.string("common.cancel")
            onClicked: sheet.model.cancelConfirmation()
        }
        CVButton {
            objectName: "aitools.confirm"
            kind: CVButton.Prominent
            title: L10n.string("aitools.confirm_action")
            enabled: sheet.model !== null && sheet.model.confirmEnabled
            onClicked: sheet.model.confirm()
        }
    }
}

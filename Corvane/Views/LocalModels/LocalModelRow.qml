// One model of the local model picker: its title over its size, and the control its state
// calls for (stage and cancel while it is prepared, the in-use label, or a use, retry or
// download button), with the progress line under it while it is active.
import QtQuick
import Corvane

Item {
    id: rowItem

    required property localModelPickerRow row
    required property LocalModelsPickerModel picker
    property bool last: false

    implicitHeight: stack.implicitHeight + 2 * CVTheme.spacingRelaxed + (last ? 0 : separator.height)

    CVRowHover { anchors.fill: parent; cornerRadius: 0 }

    Column {
        id: stack
        x: CVTheme.paddingRow
        y: CVTheme.spacingRelaxed
        width: parent.width - 2 * CVTheme.paddingRow
        spacing: CVTheme.spacingStandard

        Item {
            width: parent.width
            height: Math.max(texts.implicitHeight, trailing.implicitHeight)

            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - trailing.width - 12
                spacing: CVTheme.spacingTight
                Text {
                    width: parent.width
                    text: rowItem.row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: CVTheme.label
                    font.pixelSize: CVTheme.fontBody
                    font.weight: Font.Medium
                }
                Text {
                    width: parent.width
                    text: rowItem.row.sizeText
                    textFormat: Text.PlainText
                    color: CVTheme.secondary
                    font.pixelSize: CVTheme.fontCaption
                }
            }

            Row {
                id: trailing
                anchors.right: parent.right
                // Keeps the buttons' half-point outline off the clipped last pixel of the row.
                anchors.rightMargin: CVTheme.spacingPixel
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingStandard

                Text {
                    textFormat: Text.PlainText
                    visible: rowItem.row.control === LocalModelRowControl.Progress
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.string(rowItem.picker.stageTitleKey)
                    color: CVTheme.secondary
                    font.pixelSize: CVTheme.fontCaption
                }
                CVButton {
                    visible: rowItem.row.control === LocalModelRowControl.Progress
                    title: L10n.string("common.cancel")
                    onClicked: rowItem.picker.cancel()
                }
                Row {
                    visible: rowItem.row.control === LocalModelRowControl.InUse
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: CVTheme.spacingTight
                    CVSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "checkmark"
                        color: CVTheme.success
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: L10n.string("settings.local_using")
                        color: CVTheme.success
                        font.pixelSize: CVTheme.fontCallout
                    }
                }
                CVButton {
                    objectName: "localModels.use." + rowItem.row.name
                    visible: rowItem.row.control === LocalModelRowControl.Button
                    title: L10n.string(rowItem.row.buttonKey)
                    enabled: rowItem.row.buttonEnabled
                    Accessible.name: rowItem.row.title + ", " + L10n.string(
                        rowItem.row.installed ? "settings.local_use" : "settings.local_download_use")
                    onClicked: rowItem.picker.choose(rowItem.row.nameToSelect)
                }
            }
        }

        LocalModelProgress {
            visible: rowItem.row.control === LocalModelRowControl.Progress
            width: parent.width
            picker: rowItem.picker
        }
    }

    CVRowSeparator {
        id: separator
        visible: !rowItem.last
        anchors.bottom: parent.bottom
        width: parent.width
        leading: 14
    }
}

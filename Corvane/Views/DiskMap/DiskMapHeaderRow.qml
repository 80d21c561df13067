// The whole-disk header row: the volume holding the scope (a menu of the mounted volumes when
// there are several) with its free space, and the scope switcher at the trailing end.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: row

    required property DiskMapPageModel model
    readonly property diskMapHeader header: model.header

    implicitHeight: 28

    // The volume's texts take what the scope switcher leaves; the free space gives way first.
    Row {
        id: volumeRow
        visible: row.header.hasVolume
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - switcher.width - 12)
        spacing: CVTheme.spacingCompact
        clip: true

        CVPlainButton {
            id: volumeButton
            objectName: "diskmap.volumeMenu"
            enabled: row.header.volumes.length >= 2
            title: row.header.headline
            help: enabled ? L10n.string("diskmap.switch_volume") : ""
            width: volumeLabel.implicitWidth + 8
            height: 24
            onClicked: volumeMenu.popup(volumeButton, 0, volumeButton.height)
            Row {
                id: volumeLabel
                anchors.centerIn: parent
                spacing: CVTheme.spacingSnug
                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "internaldrive.fill"
                    size: 12.5
                    color: CVTheme.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth,
                                    Math.max(0, volumeRow.width - (volumeButton.enabled ? 40 : 26)))
                    elide: Text.ElideRight
                    text: row.header.headline
                    textFormat: Text.PlainText
                    color: CVTheme.label
                    font.pixelSize: CVTheme.fontBody
                    font.weight: Font.DemiBold
                }
                CVSymbol {
                    visible: volumeButton.enabled
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.down"
                    size: 9
                    weight: Font.Bold
                    color: CVTheme.secondary
                }
            }
        }
        Text {
            objectName: "diskmap.freeSpace"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth,
                            Math.max(0, volumeRow.width - volumeButton.width - volumeRow.spacing))
            elide: Text.ElideRight
            text: row.header.freeText
            textFormat: Text.PlainText
            color: CVTheme.secondary
            font.pixelSize: CVTheme.fontCallout
        }
    }

    CVContextMenu {
        id: volumeMenu
        Repeater {
            model: row.header.volumes
            delegate: Controls.MenuItem {
                required property diskMapVolumeChoice modelData
                text: modelData.title
                onTriggered: row.model.selectVolume(modelData.mountPath)
            }
        }
    }

    DiskMapScopeSwitcher {
        id: switcher
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        model: row.model
    }
}

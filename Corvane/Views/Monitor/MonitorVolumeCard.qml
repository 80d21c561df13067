// One mounted volume of the disk tab: symbol, name, kind badge, the ejectable note and the used
// percent, the usage bar and the type, path, capacity and device lines. A secondary click (or
// the Menu key while the card has focus) offers to show the mount point in the file manager or
// to copy its path.
import QtQuick
import Corvane

Item {
    id: card

    property monitorVolume volume
    property MonitorResourcePanesModel panes
    readonly property alias menu: menu

    implicitHeight: surface.implicitHeight

    MonitorTintColor {
        id: iconTint
        tint: card.volume.iconTint
    }

    MonitorTintColor {
        id: barTint
        tint: card.volume.barTint
    }
    activeFocusOnTab: true
    Accessible.role: Accessible.Grouping
    Accessible.name: volume.name
    Keys.onPressed: event => {
        if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
            menu.popupFrom(card)
            event.accepted = true
        }
    }

    CVCard {
        id: surface
        width: parent.width
        padding: CVTheme.spacingRelaxed

        Column {
            width: parent.width
            spacing: CVTheme.spacingMedium

            Item {
                width: parent.width
                height: Math.max(header.implicitHeight, percent.implicitHeight)

                Row {
                    id: header
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: CVTheme.spacingStandard

                    CVSymbol {
                        id: volumeSymbol
                        objectName: "volumeSymbol"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: card.volume.symbol
                        color: iconTint.color
                        size: 13
                    }
                    Text {
                        objectName: "volumeName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth,
                                        Math.max(0, header.parent.width - percent.width - 8
                                                    - volumeSymbol.width - kindBadge.width
                                                    - (ejectable.visible ? ejectable.width + 8 : 0)
                                                    - 3 * header.spacing))
                        text: card.volume.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontTitle3
                        font.weight: Font.DemiBold
                        color: CVTheme.label
                    }
                    MonitorTintBadge {
                        id: kindBadge
                        objectName: "kindBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.volume.kind
                        tint: iconTint.color
                        horizontalPadding: CVTheme.spacingCompact
                        verticalPadding: CVTheme.spacingHairline
                    }
                    Text {
                        id: ejectable
                        objectName: "ejectable"
                        visible: card.volume.removable
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.string("monitor.disk.ejectable")
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontFootnote
                        color: CVTheme.tertiary
                    }
                }

                Text {
                    id: percent
                    objectName: "volumePercent"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.volume.percent
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontTitle3
                    font.weight: Font.DemiBold
                    color: CVTheme.accent
                }
            }

            CVProgressBar {
                objectName: "usageBar"
                width: parent.width
                height: 4
                progress: card.volume.fraction
                tint: barTint.color
            }

            Repeater {
                model: card.volume.rows
                delegate: MonitorValueRow {
                    required property monitorLine modelData
                    objectName: "volumeRow"
                    width: parent.width
                    label: modelData.label
                    value: modelData.value
                    plainValue: true
                    valueLines: 2
                }
            }
        }
    }

    CVFocusRing {
        cornerRadius: CVTheme.radiusCard
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => menu.popup(card, mouse.x, mouse.y)
    }

    CVContextMenu {
        id: menu
        objectName: "volumeMenu"
        // The volume as it was when the menu opened.
        property string path
        padding: CVTheme.spacingTight
        onAboutToShow: menu.path = card.volume.path

        background: Rectangle {
            implicitWidth: 200
            radius: CVTheme.radiusControl
            color: CVTheme.surface
            border.width: CVTheme.hairline
            border.color: CVTheme.border
        }

        DiagnosticMenuItem {
            objectName: "revealVolume"
            symbol: "folder"
            text: L10n.string("diskmap.reveal")
            onTriggered: {
                if (card.panes)
                    card.panes.reveal(menu.path)
            }
        }

        DiagnosticMenuItem {
            objectName: "copyVolumePath"
            symbol: "doc.on.doc"
            text: L10n.string("common.copy_path")
            onTriggered: CVSupport.copyPath(menu.path)
        }
    }
}

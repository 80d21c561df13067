// The cloud profiles sheet's list: the profiles with the active one marked, each with its Edit
// button, and under them Add and, where the model allows it, Delete.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: pane

    required property CloudProfilesSheetModel model

    Text {
        objectName: "cloudSheet.empty"
        visible: pane.model.rows.length === 0
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -bottomBar.height / 2
        text: L10n.string("settings.api_empty")
        textFormat: Text.PlainText
        font.pixelSize: CVTheme.fontBody
        color: CVTheme.secondary
    }

    Flickable {
        id: flick
        visible: pane.model.rows.length > 0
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
                model: pane.model.rows
                delegate: Rectangle {
                    id: profileRow
                    required property var modelData
                    required property int index
                    objectName: "cloudSheet.row" + index
                    width: list.width
                    height: Math.max(rowTexts.implicitHeight, 20) + 20
                    color: modelData.active ? CVTheme.surfaceSelected : CVTheme.surface

                    TapHandler {
                        onTapped: pane.model.choose(profileRow.modelData.id)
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
                            onClicked: pane.model.edit(profileRow.modelData.id)
                        }
                    }

                    CVRowSeparator {
                        visible: profileRow.index < pane.model.rows.length - 1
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
            onClicked: pane.model.add()
        }
        CVButton {
            objectName: "cloudSheet.delete"
            visible: pane.model.canDelete
            anchors.right: parent.right
            anchors.rightMargin: CVTheme.spacingRelaxed
            anchors.verticalCenter: parent.verticalCenter
            kind: CVButton.Destructive
            title: L10n.string("settings.api_delete")
            onClicked: pane.model.askDelete()
        }
    }
}

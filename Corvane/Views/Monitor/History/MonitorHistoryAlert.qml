// A small alert over the window for the history tab: a title, an optional message and its
// buttons ({title, kind, role}, trailing-aligned), open while `shown`. Choosing a button emits
// `chosen(role)`; Escape while it is shown counts as the "cancel" role.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Controls.Popup {
    id: alert

    property string title
    property string message
    property var buttons: []
    property bool shown: false
    // The item it is centred on: the window's content.
    property Item host: null

    signal chosen(string role)

    parent: host
    anchors.centerIn: parent
    width: Math.min(380, (host ? host.width : 380) - 2 * CVTheme.paddingPage)
    modal: true
    padding: CVTheme.paddingPage
    closePolicy: Controls.Popup.CloseOnEscape
    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    // Closed by Escape while the owner still shows it.
    onClosed: if (shown) alert.chosen("cancel")

    // Sits in the content column, where an item that is not shown takes no room.
    CVPopupName {
        popup: alert
        name: alert.title
        description: alert.message
    }

    background: Rectangle {
        radius: CVTheme.radiusCard
        color: CVTheme.surface
        border.width: CVTheme.hairline
        border.color: CVTheme.border
    }

    contentItem: Column {
        spacing: CVTheme.spacingCompact + 4

        Text {
            objectName: "alertTitle"
            width: alert.availableWidth
            text: alert.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontTitle3
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Text {
            objectName: "alertMessage"
            width: alert.availableWidth
            visible: alert.message !== ""
            text: alert.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.secondary
        }

        Row {
            anchors.right: parent.right
            spacing: CVTheme.spacingStandard
            Repeater {
                model: alert.buttons
                delegate: CVButton {
                    required property var modelData
                    objectName: "alert_" + modelData.role
                    title: modelData.title
                    kind: modelData.kind
                    onClicked: alert.chosen(modelData.role)
                }
            }
        }
    }
}

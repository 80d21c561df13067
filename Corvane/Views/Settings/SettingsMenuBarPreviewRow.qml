// The menu bar icon preview: the status item's image for the chosen chips and the monitor's
// current reading, read again every 5 seconds, and a button that opens the menu bar panel. The
// image box is rebuilt only when the page model's preview identity changes.
import QtQuick
import Corvane

Item {
    id: row

    required property SettingsPageModel model

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(40, Math.max(box.height, openButton.implicitHeight) + 18)
    height: implicitHeight

    Timer {
        interval: 5000
        repeat: true
        running: row.visible
        onTriggered: row.model.refreshPreview()
    }

    Text {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, box.x - 8 - x)
        text: L10n.string("settings.menubar_preview")
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: CVTheme.fontBody
        color: CVTheme.label
    }

    Rectangle {
        id: box
        objectName: "menuBarPreviewBox"
        anchors.right: openButton.left
        anchors.rightMargin: CVTheme.spacingRelaxed
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(22, icon.width) + 20
        height: 22 + 10
        radius: CVTheme.radiusChip
        color: Qt.rgba(CVTheme.content.r, CVTheme.content.g, CVTheme.content.b, 0.55)
        border.width: CVTheme.hairline
        border.color: Qt.rgba(CVTheme.border.r, CVTheme.border.g, CVTheme.border.b, 0.7)

        Image {
            id: icon
            objectName: "menuBarPreviewImage"
            anchors.centerIn: parent
            height: 22
            width: implicitHeight > 0 ? implicitWidth * 22 / implicitHeight : 22
            fillMode: Image.PreserveAspectFit
            cache: false
            source: "image://menubarpreview/" + row.model.previewIdentity + "/"
                            + String(Qt.rgba(CVTheme.label.r, CVTheme.label.g, CVTheme.label.b, 0.92))
                      .slice(1)
            Accessible.ignored: true
        }
    }

    CVButton {
        id: openButton
        objectName: "settings.open_menu_panel"
        anchors.right: parent.right
        anchors.rightMargin: CVTheme.spacingAmple
        anchors.verticalCenter: parent.verticalCenter
        title: L10n.string("menupanel.open_panel")
        onClicked: row.model.openMenuBarPanel()
    }

    CVRowSeparator {
        anchors.bottom: parent.bottom
        width: parent.width
        leading: 14
    }
}

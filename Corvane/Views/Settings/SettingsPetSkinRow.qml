// A built-in pet in the pet list: one button whose preview is the animated built-in pet (never the
// active pack), with its name and subtitle and, while it is in use, a check mark. A click chooses
// the skin and leaves any active pack. Assistive technologies read one choice of the pet list,
// checked while in use.
import QtQuick
import Corvane

CVPlainButton {
    id: row

    // {skin, name, subtitle}
    required property petSkinRow entry
    property bool selected: false
    property bool showLine: false
    // The list's rounded corners on this row's top or bottom edge.
    property bool roundsTop: false
    property bool roundsBottom: false
    // Off while the row is out of sight, so a hidden preview draws no frames.
    property bool animates: true

    title: entry.name
    help: entry.subtitle
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected
    width: parent ? parent.width : implicitWidth
    height: 48 + 2 * 10
    cornerRadius: 0

    SettingsPetRowChrome {
        selected: row.selected
        showLine: row.showLine
        roundsTop: row.roundsTop
        roundsBottom: row.roundsBottom
    }

    Rectangle {
        id: preview
        x: CVTheme.spacingRelaxed
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        radius: CVTheme.radiusSheet
        color: CVTheme.surfaceInset
        clip: true

        TovikPetView {
            objectName: "petSkinPreview"
            anchors.centerIn: parent
            size: 42
            scale: preview.height / implicitHeight
            mood: "idle"
            skin: row.entry.skin
            animates: row.animates
            enabled: false
        }
    }

    Column {
        anchors.left: preview.right
        anchors.leftMargin: CVTheme.spacingMedium
        anchors.right: mark.left
        anchors.rightMargin: CVTheme.spacingMedium
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingHairline

        Text {
            width: parent.width
            text: row.entry.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontBody
            font.weight: Font.Medium
            color: CVTheme.label
        }

        Text {
            width: parent.width
            text: row.entry.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontSubheadline
            color: CVTheme.secondary
        }
    }

    CVSymbol {
        id: mark
        objectName: "petSkinMark"
        anchors.right: parent.right
        anchors.rightMargin: CVTheme.spacingRelaxed
        anchors.verticalCenter: parent.verticalCenter
        visible: row.selected
        symbol: "checkmark.circle.fill"
        size: 15
        color: CVTheme.accent
    }
}

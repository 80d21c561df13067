// The progress line of the model being prepared: a small busy indicator while the fraction is
// unknown, else a bar with the current file's percentage.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: line

    required property LocalModelsPickerModel picker
    readonly property bool known: picker.progress >= 0

    implicitHeight: 16

    Controls.BusyIndicator {
        visible: !line.known
        running: visible
        width: 16
        height: 16
        Accessible.name: L10n.string(line.picker.stageTitleKey)
    }

    Row {
        visible: line.known
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: CVTheme.spacingStandard
        CVProgressBar {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - percent.width - 8
            height: 6
            progress: line.picker.progress
            Accessible.name: L10n.string(line.picker.stageTitleKey)
        }
        Text {
            textFormat: Text.PlainText
            id: percent
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.string("settings.local_current_file") + " " + line.picker.progressText
            color: CVTheme.secondary
            font.pixelSize: CVTheme.fontCaption
        }
    }
}

// The disk tab: the disk activity card, then, with volumes, a note on what the list leaves out and
// one card per mounted volume in the sampler's order; without volumes an empty card.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Column {
    id: pane

    property MonitorResourcePanesModel model
    readonly property var volumes: model ? model.volumes : []

    spacing: CVTheme.spacingRelaxed

    MonitorDiskActivityCard {
        objectName: "diskActivityCard"
        width: pane.width
        panes: pane.model
    }

    Text {
        objectName: "diskNote"
        visible: pane.volumes.length > 0
        width: pane.width
        text: L10n.string("monitor.disk.note_dmg")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: CVTheme.fontSubheadline
        color: CVTheme.tertiary
    }

    Repeater {
        // Kept by place, so a new snapshot refills the cards (and the focus stays).
        model: CVValueListModel {
            values: pane.volumes
        }
        delegate: MonitorVolumeCard {
            required property monitorVolume entry
            objectName: "volumeCard_" + entry.volumeID
            width: pane.width
            volume: entry
            panes: pane.model
        }
    }

    MonitorNoticeCard {
        objectName: "diskEmptyCard"
        visible: pane.volumes.length === 0
        width: pane.width
        text: L10n.string("monitor.disk.empty")
    }
}

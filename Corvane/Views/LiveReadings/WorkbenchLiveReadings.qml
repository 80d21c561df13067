// A display-only strip of four live readings (processor, memory, free system disk, download rate)
// for the health page, under its live-details heading. It follows the monitor's snapshots and
// turns a reading that goes stale into a placeholder within two seconds; below 760 points of
// width it takes its compact form. Clicking it does nothing.
import QtQuick
import Corvane

Item {
    id: strip

    // The readings: a model on the shared monitor service unless one is handed in.
    property WorkbenchLiveReadingsModel readings: null
    readonly property bool compact: readings !== null && readings.isCompact(width)
    // What the cells hold before the readings are known.
    property liveReading noReading

    implicitHeight: 64
    implicitWidth: 760

    component Divider: Rectangle {
        width: 1
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        color: CVTheme.separator
    }

    Component {
        id: sharedReadings
        WorkbenchLiveReadingsModel {}
    }

    Component.onCompleted: {
        if (!readings)
            readings = sharedReadings.createObject(strip)
    }

    Rectangle {
        anchors.fill: parent
        radius: CVTheme.radiusSheet
        color: CVTheme.surfaceInset
        clip: true

        Row {
            id: row

            readonly property real cellWidth: Math.max(0, (width - 3) / 4)

            anchors.fill: parent
            // Empty until the readings are known, a moment after the strip is made.
            visible: strip.readings !== null

            WorkbenchLiveReadingsCell {
                objectName: "reading.cpu"
                width: row.cellWidth
                height: row.height
                reading: strip.readings ? strip.readings.cpu : strip.noReading
                compact: strip.compact
            }
            Divider {}
            WorkbenchLiveReadingsCell {
                objectName: "reading.memory"
                width: row.cellWidth
                height: row.height
                reading: strip.readings ? strip.readings.memory : strip.noReading
                compact: strip.compact
            }
            Divider {}
            WorkbenchLiveReadingsCell {
                objectName: "reading.disk"
                width: row.cellWidth
                height: row.height
                reading: strip.readings ? strip.readings.disk : strip.noReading
                compact: strip.compact
            }
            Divider {}
            WorkbenchLiveReadingsCell {
                objectName: "reading.network"
                width: row.cellWidth
                height: row.height
                reading: strip.readings ? strip.readings.network : strip.noReading
                compact: strip.compact
            }
        }
    }
}

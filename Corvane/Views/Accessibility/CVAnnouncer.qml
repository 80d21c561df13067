// A live region: what long work is doing, told to assistive technologies without moving the
// focus. `announce(text)` tells news at once (a scan started or finished, a cleanup done);
// `announceProgress(text)` tells how far work has come, at most once per `progressInterval`, the
// latest text winning, and news drops progress that was still waiting. Screen readers hear each
// as the new name of an alert (news) or a status bar (progress), even when it repeats.
import QtQuick

Item {
    id: announcer

    // The quiet time after a progress announcement, in milliseconds.
    property int progressInterval: 4000
    readonly property string lastNews: newsRegion.message
    readonly property string lastProgress: progressRegion.message

    function say(region, text) {
        // A name set again unchanged tells nothing: clear it first.
        if (region.message === text)
            region.message = ""
        region.message = text
    }

    function announce(text) {
        if (text === "")
            return
        progressTimer.pending = ""
        progressTimer.stop()
        // Read later, the status bar would still tell finished work as under way.
        progressRegion.message = ""
        announcer.say(newsRegion, text)
    }

    function announceProgress(text) {
        if (text === "")
            return
        if (progressTimer.running) {
            progressTimer.pending = text
            return
        }
        announcer.say(progressRegion, text)
        progressTimer.start()
    }

    width: 1
    height: 1

    Item {
        id: newsRegion
        objectName: "announcerNews"
        property string message
        anchors.fill: parent
        Accessible.role: Accessible.AlertMessage
        Accessible.name: message
    }

    Item {
        id: progressRegion
        objectName: "announcerProgress"
        property string message
        anchors.fill: parent
        Accessible.role: Accessible.StatusBar
        Accessible.name: message
    }

    Timer {
        id: progressTimer
        property string pending
        interval: announcer.progressInterval
        onTriggered: {
            if (pending === "")
                return
            announcer.say(progressRegion, pending)
            pending = ""
            start()
        }
    }
}

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The accessibility event log of the audit, beside a running accessibility bus: it hears a live
// region's new names as announcements, focus moves and value changes as events, and nothing
// once stopped.
Item {
    id: stage
    width: 320
    height: 120

    Item {
        id: region
        objectName: "liveRegion"
        property string message
        width: 1
        height: 1
        Accessible.role: Accessible.AlertMessage
        Accessible.name: message
    }

    Item {
        id: label
        objectName: "plainLabel"
        property string message
        width: 1
        height: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: message
    }

    Row {
        y: 20
        spacing: 8
        CVButton { id: first; objectName: "first"; title: "First" }
        CVButton { id: second; objectName: "second"; title: "Second" }
    }

    TestCase {
        name: "AuditAnnouncements"
        when: windowShown

        function test_liveRegionsAreAnnouncedAndPlainTextsAreNot() {
            verify(AccessibilityAudit.startEvents(), "assistive technology is on")
            region.message = "Scan started"
            label.message = "A label that changed"
            region.message = "Scan finished: 1.2 GB found"
            AccessibilityAudit.stopEvents()
            compare(AccessibilityAudit.announcements(),
                    ["Scan started", "Scan finished: 1.2 GB found"])
            const changes = AccessibilityAudit.events("NameChanged")
            // qmllint disable type
            compare(changes.map(change => change.objectName),
                    ["liveRegion", "plainLabel", "liveRegion"])
            // qmllint enable type
            compare(changes[0].roleName, "AlertMessage")

            region.message = "Later"
            compare(AccessibilityAudit.announcements().length, 2, "nothing is recorded once stopped")
        }

        function test_focusMovesAreEvents() {
            first.forceActiveFocus()
            verify(AccessibilityAudit.startEvents())
            keyClick(Qt.Key_Tab)
            AccessibilityAudit.stopEvents()
            verify(second.activeFocus)
            const moves = AccessibilityAudit.events("Focus")
            // qmllint disable type
            verify(moves.length >= 1, AccessibilityAudit.events().map(event => event.typeName))
            // qmllint enable type
            compare(moves[moves.length - 1].name, "Second")
        }
    }
}

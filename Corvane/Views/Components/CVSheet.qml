// A sheet inside the window: the content surface with the sheet radius and a hairline outline, a
// dialog named by `title` and described by `description`; the sheet supplies what it shows.
// Escape emits `cancelled` (while `escapeCancels`); Return and Enter emit `accepted` where the
// sheet has a default action (`hasDefault`). A sheet that goes through phases names the control
// each phase leads on with (`phaseFocus`): the keyboard moves there as the sheet opens and
// whenever `phase` changes, except while something laid over the sheet holds it (`focusHeld`).
import QtQuick
import Corvane

Rectangle {
    id: sheet

    property string title
    property string description
    property bool escapeCancels: true
    property bool hasDefault: false
    property int phase: 0
    property Item phaseFocus: null
    property bool focusHeld: false

    signal cancelled()
    signal accepted()

    function focusPhase() {
        if (sheet.focusHeld || sheet.phaseFocus === null)
            return
        sheet.phaseFocus.forceActiveFocus(Qt.TabFocusReason)
    }

    color: CVTheme.content
    radius: CVTheme.radiusSheet
    border.width: CVTheme.hairline
    border.color: CVTheme.border
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: sheet.title
    Accessible.description: sheet.description

    Component.onCompleted: CVLater.call(sheet.focusPhase)
    onPhaseChanged: CVLater.call(sheet.focusPhase)

    Keys.onEscapePressed: (event) => {
        event.accepted = sheet.escapeCancels
        if (sheet.escapeCancels)
            sheet.cancelled()
    }
    Keys.onReturnPressed: (event) => {
        event.accepted = sheet.hasDefault
        if (sheet.hasDefault)
            sheet.accepted()
    }
    Keys.onEnterPressed: (event) => {
        event.accepted = sheet.hasDefault
        if (sheet.hasDefault)
            sheet.accepted()
    }
}

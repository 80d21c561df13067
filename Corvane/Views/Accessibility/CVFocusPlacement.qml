// Puts the keyboard focus on the first useful control of its `scope` (by default its parent: a
// page, or one phase of it) when that appears, is replaced or `phase` changes, so keyboard and
// screen-reader users carry on there rather than from nothing. `first` names the control when it
// is not the first Tab stop (by default the scope's own `firstFocus`, when it has one). It takes
// the focus only when the focus is lost or lies in `area` (the page; null: only when lost), never
// from a sheet or another part of the window the user is in.
import QtQuick
import Corvane

Item {
    id: placement

    property Item scope: parent
    property Item first: null
    property Item area: scope
    // A text naming the phase shown; each change places the focus anew.
    property string phase
    // Off: the scope appears without moving the focus.
    property bool active: true

    function place() {
        if (placement.active && placement.scope && placement.scope.visible)
            CVFocus.placeIfFree(placement.scope, placement.first ?? CVFocus.namedFirst(placement.scope),
                                placement.area)
    }

    visible: false
    Accessible.ignored: true

    Connections {
        target: placement.scope
        function onVisibleChanged() {
            if (placement.scope.visible)
                CVLater.call(placement.place)
        }
    }

    onScopeChanged: CVLater.call(placement.place)
    onPhaseChanged: CVLater.call(placement.place)
    Component.onCompleted: CVLater.call(placement.place)
}

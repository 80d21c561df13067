// Qt.callLater for the interface's files: Qt 6.4's QML tools take Qt.callLater for a value rather
// than a method and flag each call, so the calls go through here, where that is said once.
pragma Singleton
import QtQml

QtObject {
    // Calls `method` with `parameters` once control returns to the event loop; repeated requests
    // for the same method before then make one call, with the last parameters.
    // qmllint disable type
    function call(method, ...parameters) { Qt.callLater(method, ...parameters) }
    // qmllint enable type
}

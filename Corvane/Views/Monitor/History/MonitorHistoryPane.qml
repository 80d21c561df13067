// The monitor page's history tab on `model`, or, without one, on a model of its own over the
// shared monitor's recorder, which goes when the pane goes.
import QtQuick
import Corvane

Item {
    id: pane

    property MonitorHistoryPaneModel model: null
    readonly property MonitorHistoryPaneModel shownModel:
        pane.model !== null ? pane.model : own.object as MonitorHistoryPaneModel

    implicitHeight: content.item ? (content.item as Item).height : 0
    height: implicitHeight

    Instantiator {
        id: own
        active: pane.model === null
        delegate: MonitorHistoryPaneModel {}
    }

    Loader {
        id: content
        width: pane.width
        active: pane.shownModel !== null
        // A component can't see this file's ids, so the content's required model is bound here.
        Component.onCompleted: setSource("MonitorHistoryPaneContent.qml",
                                         {model: Qt.binding(() => pane.shownModel)})
    }
}

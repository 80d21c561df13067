// The page of the current route, filling the space under the navigation bar. Each page joins
// with its own component in `pages`; a route without one shows an empty page area.
import QtQuick
import Corvane

Item {
    id: area

    property string route
    // Route → Component of its page.
    readonly property var pages: ({
        "cleanup": cleanupPage
    })
    // The route whose page is shown.
    readonly property string shownRoute: loader.item ? loader.item.route : ""

    Rectangle {
        anchors.fill: parent
        color: CVTheme.content
    }

    Component {
        id: cleanupPage
        CleanupView {
            model: CleanupPage.model
        }
    }

    Component {
        id: emptyPage
        Item {
            property string route
        }
    }

    Loader {
        id: loader
        objectName: "pageLoader"
        anchors.fill: parent
        sourceComponent: area.pages[area.route] ?? emptyPage
        onLoaded: item.route = area.route
    }

    onRouteChanged: {
        // The same component for another route: build the page afresh for it.
        if (loader.item && loader.item.route !== area.route) {
            loader.active = false
            loader.active = true
        }
    }
}

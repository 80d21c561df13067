// The page of the current route, filling the space under the navigation bar. Each page joins
// with its own component in `pages`; a route without one shows an empty page area. A page that
// appears while nothing has the focus takes it on its first useful control.
import QtQuick
import Corvane

Item {
    id: area

    // An AppNavigator.Route.
    property int route: AppNavigator.Diagnostic
    // The route whose page is shown; -1 before any.
    readonly property int shownRoute: loader.item ? loader.loadedRoute : -1

    // Puts the focus on the shown page's first useful control when nothing has it.
    function placeFocus() {
        pagePlacement.place()
    }

    function pageOf(route) {
        switch (route) {
        case AppNavigator.Cleanup: return cleanupPage
        case AppNavigator.AITools: return aiToolsPage
        case AppNavigator.Monitor: return monitorPage
        case AppNavigator.Software: return softwarePage
        case AppNavigator.Diagnostic: return diagnosticPage
        case AppNavigator.DiskMap: return diskMapPage
        case AppNavigator.Settings: return settingsPage
        default: return emptyPage
        }
    }

    CVContentBackdrop {
        anchors.fill: parent
    }

    Component {
        id: cleanupPage
        CleanupView {
            model: CleanupPage.model
        }
    }

    Component {
        id: aiToolsPage
        AIToolCleanupView {
            model: AIToolCleanupPage.model
        }
    }

    Component {
        id: monitorPage
        MonitorCenterView {
            pageModel: MonitorPageModel {}
        }
    }

    Component {
        id: softwarePage
        SoftwareView {
            model: SoftwarePage.model
        }
    }

    Component {
        id: diagnosticPage
        DiagnosticView {
            model: DiagnosticPageModel {}
        }
    }

    Component {
        id: diskMapPage
        DiskMapView {
            model: DiskMapPage.model
        }
    }

    Component {
        id: settingsPage
        SettingsView {
            model: SettingsPageModel {}
            petModel: PetSettingsModel {}
        }
    }

    Component {
        id: emptyPage
        Item {
            property int route: -1
        }
    }

    Loader {
        id: loader
        objectName: "pageLoader"
        anchors.fill: parent
        // The route the page was built for.
        property int loadedRoute: -1
        sourceComponent: area.pageOf(area.route)
        onLoaded: {
            loadedRoute = area.route
            item.route = area.route
        }
    }

    // Each page that appears (at start, after Ctrl+1...7, from the tabs) takes the focus when the
    // page it replaces had it or nothing has it.
    CVFocusPlacement {
        id: pagePlacement
        scope: loader.item as Item
        area: null
    }

    onRouteChanged: {
        // The same component for another route: build the page afresh for it.
        if (loader.item && loader.loadedRoute !== area.route) {
            loader.active = false
            loader.active = true
        }
    }
}

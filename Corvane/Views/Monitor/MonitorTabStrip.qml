// The monitor page's tab strip: the eight monitor tabs with their symbols in a horizontal scroller
// without indicators. The strip never compresses its buttons; when it is wider than the space
// offered it scrolls, and it keeps the selected tab centred: at once when it comes on screen,
// then with a 0.15-second ease-out on every change of the selection (at once under reduce
// motion); a tab that takes keyboard focus is scrolled into sight. A language change rebuilds the
// buttons, dropping their hover and focus.
import QtQuick
import Corvane

Flickable {
    id: scroller

    property bool reduceMotion: CVTheme.reduceMotion
    readonly property CVGlassTabs tabs: tabsLoader.item as CVGlassTabs
    readonly property real idealWidth: tabs ? tabs.implicitWidth : 0
    property bool shown: false

    height: tabs ? tabs.implicitHeight : 0
    contentWidth: idealWidth
    contentHeight: height
    clip: true
    interactive: contentWidth > width
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds

    // The content position that centres tab `id`, within the scroll range.
    function centredX(id) {
        const button = tabs ? tabs.tabItem(id) as Item : null
        if (!button)
            return contentX
        const centre = button.mapToItem(tabs, 0, 0).x + button.width / 2
        return Math.max(0, Math.min(contentWidth - width, centre - width / 2))
    }

    function centreSelection(animated) {
        centring.stop()
        const target = centredX(AppNavigator.monitorTab)
        if (animated && !scroller.reduceMotion) {
            centring.to = target
            centring.start()
        } else {
            contentX = target
        }
    }

    NumberAnimation {
        id: centring
        target: scroller
        property: "contentX"
        duration: 150
        easing.type: Easing.OutQuad
    }

    Connections {
        target: AppNavigator
        function onMonitorTabChanged() { scroller.centreSelection(scroller.shown) }
    }
    onWidthChanged: if (shown) centreSelection(false)

    CVFocusInView {
        flickable: scroller
        margin: 0
    }

    Loader {
        id: tabsLoader
        // Rebuilt for each interface language.
        readonly property string language: L10n.language
        onLanguageChanged: {
            active = false
            active = true
        }
        sourceComponent: CVGlassTabs {
            id: monitorTabs
            readonly property var symbols: ({
                [AppNavigator.Dashboard]: "square.grid.2x2",
                [AppNavigator.CPU]: "cpu",
                [AppNavigator.GPU]: "display",
                [AppNavigator.RAM]: "memorychip",
                [AppNavigator.Disk]: "internaldrive",
                [AppNavigator.Sensors]: "thermometer.medium",
                [AppNavigator.Network]: "network",
                [AppNavigator.History]: "clock.arrow.circlepath"
            })

            objectName: "monitorTabs"
            Accessible.name: L10n.string("route.monitor")
            tabs: Array.from(AppNavigator.monitorTabs, entry => ({
                id: entry.tab,
                title: L10n.string(entry.titleKey),
                symbol: monitorTabs.symbols[entry.tab],
                identifier: entry.titleKey
            }))
            selection: AppNavigator.monitorTab
            onActivated: id => AppNavigator.monitorTab = id
        }
        onLoaded: CVLater.call(() => {
            scroller.centreSelection(false)
            scroller.shown = true
        })
    }

    // The loaded switcher can't see this file's ids, so its motion setting is bound from here.
    Binding {
        target: scroller.tabs
        property: "reduceMotion"
        value: scroller.reduceMotion
    }
}

// The 48-point band at the top of the window: the page tabs in a pill, the update control's place
// and the window menu's button. While the window is wide enough for the 86-point reserve of the
// window buttons, the pill and the trailing group, the pill sits in the middle of the bar;
// otherwise it scrolls sideways between the reserve and the trailing group and keeps the selected
// tab in the middle. Areas without controls take no clicks, so they move the window.
import QtQuick
import Corvane

Item {
    id: bar

    property bool reduceMotion: CVTheme.reduceMotion
    // The update controller the update control shows.
    property var updates: AppUpdate
    readonly property real leadingReserve: 86
    readonly property real trailingSpace: 14
    // The centred layout's trailing group: 8 points, the update control, at least 14 points, the
    // menu button.
    readonly property real trailingGroupWidth: 8 + updateControlRoom + menuButton.width + trailingSpace
    // The control and the 14 points that keep it off the menu button; nothing while it is hidden.
    readonly property real updateControlRoom: updateControl.implicitWidth > 0
                                              ? updateControl.implicitWidth + trailingSpace : 0
    readonly property bool centred: leadingReserve + pill.implicitWidth + trailingGroupWidth <= width
    // Each tab's id is its AppNavigator.Route.
    readonly property var tabs: AppNavigator.pages.map(
        page => ({id: page.route, title: L10n.string(page.titleKey)}))

    signal menuRequested(Item source)

    // Scrolls the selected tab to the middle of the scrolling pill.
    function centreSelectedTab(animated) {
        if (bar.centred)
            return
        const index = bar.tabs.findIndex(tab => tab.id === AppNavigator.route)
        const button = index >= 0 ? pill.findTab(index) : null
        if (!button)
            return
        const centre = pill.x + button.mapToItem(pill, 0, 0).x + button.width / 2
        const limit = Math.max(0, scroller.contentWidth - scroller.width)
        const target = Math.max(0, Math.min(limit, centre - scroller.width / 2))
        scrollAnimation.stop()
        if (animated && !bar.reduceMotion) {
            scrollAnimation.to = target
            scrollAnimation.start()
        } else {
            scroller.contentX = target
        }
    }

    implicitHeight: 48
    height: 48

    CVContentBackdrop {
        anchors.fill: parent
    }

    // Centred layout: the pill in the middle of the space that the reserve and the trailing group
    // leave, never closer to the edges than they allow.
    Item {
        id: centredSlot
        objectName: "centredSlot"
        visible: bar.centred
        x: Math.max(bar.leadingReserve,
                    Math.min(bar.width - pill.implicitWidth - bar.trailingGroupWidth,
                             (bar.width - pill.implicitWidth) / 2))
        width: pill.implicitWidth
        height: bar.height
    }

    // Scrolling layout: from the reserve to the trailing group, with 8 points before it.
    Flickable {
        id: scroller
        objectName: "tabScroller"
        visible: !bar.centred
        x: bar.leadingReserve
        width: Math.max(0, bar.width - bar.leadingReserve - 8 - bar.updateControlRoom
                           - menuButton.width - bar.trailingSpace)
        height: bar.height
        contentWidth: pill.implicitWidth + 8
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        NumberAnimation {
            id: scrollAnimation
            target: scroller
            property: "contentX"
            duration: 150
            easing.type: Easing.OutQuad
            // The selected tab's title turns bold, so the pill may have grown meanwhile.
            onFinished: bar.centreSelectedTab(false)
        }
    }

    CVGlassTabs {
        id: pill
        objectName: "workbench.navigation"

        function findTab(index) {
            const search = item => {
                for (let position = 0; position < item.children.length; ++position) {
                    const child = item.children[position]
                    if (child.objectName === "tab_" + index)
                        return child
                    const found = search(child)
                    if (found)
                        return found
                }
                return null
            }
            return search(pill)
        }

        parent: bar.centred ? centredSlot : scroller.contentItem
        x: bar.centred ? 0 : 4
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        tabs: bar.tabs
        selection: AppNavigator.route
        reduceMotion: bar.reduceMotion
        Accessible.name: "workbench.navigation"
        onActivated: id => AppNavigator.route = id
        onImplicitWidthChanged: {
            if (!scrollAnimation.running)
                Qt.callLater(bar.centreSelectedTab, false)
        }
    }

    // After the pill (centred) or the scroller (scrolling), 8 points on.
    UpdateDownloadControl {
        id: updateControl
        objectName: "updateDownloadControl"
        x: bar.centred ? centredSlot.x + centredSlot.width + 8 : scroller.x + scroller.width + 8
        anchors.verticalCenter: parent.verticalCenter
        updates: bar.updates
        reduceMotion: bar.reduceMotion
    }

    WindowMenuButton {
        id: menuButton
        objectName: "windowMenuButton"
        anchors.right: parent.right
        anchors.rightMargin: bar.trailingSpace
        anchors.verticalCenter: parent.verticalCenter
        onClicked: bar.menuRequested(menuButton)
    }

    onCentredChanged: Qt.callLater(bar.centreSelectedTab, false)
    onWidthChanged: {
        if (!bar.centred)
            Qt.callLater(bar.centreSelectedTab, false)
    }

    Connections {
        target: AppNavigator
        function onRouteChanged() { bar.centreSelectedTab(true) }
    }
}

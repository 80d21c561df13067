// The 48-point band at the top of the window: the page tabs in a pill, the update control's place
// and the window menu's button, with room left at each end for the window buttons where the
// desktop puts them. While the window is wide enough for the reserves, the pill and the trailing
// group, the pill sits in the middle of the bar; otherwise it scrolls sideways between the leading
// reserve and the trailing group, keeps the selected (or focused) tab in view and marks each edge
// beyond which more tabs lie. Areas without controls take no clicks, so they move the window.
import QtQuick
import Corvane

Item {
    id: bar

    property bool reduceMotion: CVTheme.reduceMotion
    // The update controller the update control shows.
    property var updates: AppUpdate
    // The room of the window buttons at each end, or the bar's margin where there are none.
    readonly property real leadingReserve: WindowControls.leadingReserve
    readonly property real trailingReserve: WindowControls.trailingReserve
    readonly property real trailingSpace: 14
    // The centred layout's trailing group: 8 points, the update control, at least 14 points, the
    // menu button and the trailing reserve.
    readonly property real trailingGroupWidth: 8 + updateControlRoom + menuButton.width
                                               + trailingReserve
    // The control and the 14 points that keep it off the menu button; nothing while it is hidden.
    readonly property real updateControlRoom: updateControl.implicitWidth > 0
                                              ? updateControl.implicitWidth + trailingSpace : 0
    readonly property bool centred: leadingReserve + pill.implicitWidth + trailingGroupWidth <= width
    // Each tab's id is its AppNavigator.Route.
    readonly property var tabs: Array.from(AppNavigator.pages).map(
        page => ({id: page.route, title: L10n.string(page.titleKey)}))
    // Tabs lie beyond the scrolling pill's leading or trailing edge.
    readonly property bool moreBefore: !centred && scroller.contentX > 1
    readonly property bool moreAfter: !centred
                                      && scroller.contentX < scroller.contentWidth - scroller.width - 1
    // How far in from an edge with a mark a revealed tab must stand.
    readonly property real markWidth: 40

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
        bar.scrollTo(centre - scroller.width / 2, animated, true)
    }

    // `centring`: the scroll brings the selected tab to the middle, and is checked again after.
    function scrollTo(target, animated, centring) {
        const limit = Math.max(0, scroller.contentWidth - scroller.width)
        target = Math.max(0, Math.min(limit, target))
        scrollAnimation.stop()
        if (animated && !bar.reduceMotion) {
            scrollAnimation.to = target
            scrollAnimation.centring = centring === true
            scrollAnimation.start()
        } else {
            scroller.contentX = target
        }
    }

    // Scrolls the pill by most of its width towards `direction` (-1 back, 1 on).
    function scrollPage(direction) {
        bar.scrollTo(scroller.contentX + direction * Math.max(40, scroller.width - 2 * bar.markWidth),
                     true)
    }

    // Brings tab `index` whole into view, clear of the edge marks.
    function revealTab(index) {
        const button = index >= 0 && !bar.centred ? pill.findTab(index) : null
        if (!button)
            return
        const start = pill.x + button.mapToItem(pill, 0, 0).x
        const end = start + button.width
        const margin = Math.min(bar.markWidth, Math.max(0, (scroller.width - button.width) / 2))
        if (start - margin < scroller.contentX)
            bar.scrollTo(start - margin, true)
        else if (end + margin > scroller.contentX + scroller.width)
            bar.scrollTo(end + margin - scroller.width, true)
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
                           - menuButton.width - bar.trailingReserve)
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
            property bool centring: false
            // The selected tab's title turns bold, so the pill may have grown meanwhile.
            onFinished: {
                if (centring)
                    bar.centreSelectedTab(false)
            }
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
        Accessible.name: L10n.string("navigation.a11y.pages")
        onActivated: id => AppNavigator.route = id
        onImplicitWidthChanged: {
            if (!scrollAnimation.running)
                CVLater.call(bar.centreSelectedTab, false)
        }
        onFocusedIndexChanged: bar.revealTab(focusedIndex)
    }

    NavigationOverflowMark {
        objectName: "tabsBefore"
        visible: bar.moreBefore
        edge: Qt.LeftEdge
        x: scroller.x
        onClicked: bar.scrollPage(-1)
    }

    NavigationOverflowMark {
        objectName: "tabsAfter"
        visible: bar.moreAfter
        edge: Qt.RightEdge
        x: scroller.x + scroller.width - width
        onClicked: bar.scrollPage(1)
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
        anchors.rightMargin: bar.trailingReserve
        anchors.verticalCenter: parent.verticalCenter
        onClicked: bar.menuRequested(menuButton)
    }

    onCentredChanged: CVLater.call(bar.centreSelectedTab, false)
    onWidthChanged: {
        if (!bar.centred)
            CVLater.call(bar.centreSelectedTab, false)
    }

    Connections {
        target: AppNavigator
        function onRouteChanged() { bar.centreSelectedTab(true) }
    }
}

// The whole content of the main window: the navigation bar at the top with the page tabs, the
// page of the current route below it, and the window menu with its keyboard shortcuts. It tells
// the monitor service whether the window and the monitor page are visible, so sampling follows
// what the user can see, and opens the command palette when asked.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: root

    // The first-run guide is on screen: the main layer then takes no input.
    property bool guidePresented: ShellCommands.guidePresented
    // True while the command palette is shown.
    property bool commandPalettePresented: false
    // The palette exists from its opening until the turn after it closed, so a command that runs
    // as the palette closes never outlives it.
    property bool commandPaletteLoaded: false
    onCommandPalettePresentedChanged: {
        if (commandPalettePresented)
            commandPaletteLoaded = true
        else
            CVLater.call(() => { root.commandPaletteLoaded = root.commandPalettePresented })
    }
    property bool reduceMotion: CVTheme.reduceMotion
    readonly property alias windowMenu: windowMenu
    readonly property alias aboutPanel: aboutPanel
    readonly property alias commandPalettePopup: palettePopup
    readonly property alias quitConfirmDialog: quitConfirmDialog
    // Whether the settings were reset at this start because their file could not be read.
    property SettingsResetNotice settingsResetNotice: SettingsResetNotice {}

    // The monitor page is seen while it is the route of a shown window; the monitor hears of
    // every change of that, and that nothing is seen once the view goes.
    readonly property bool monitorPageSeen: root.Window.window !== null && root.Window.window.visible
                                            && AppNavigator.route === AppNavigator.Monitor
    onMonitorPageSeenChanged: ShellMonitor.setMonitorPageVisible(monitorPageSeen)

    objectName: "contentView"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Item {
        id: mainLayer
        objectName: "mainLayer"
        anchors.fill: parent
        enabled: !root.guidePresented
        Accessible.ignored: root.guidePresented

        CVContentBackdrop {
            anchors.fill: parent
        }

        NavigationBar {
            id: navigationBar
            objectName: "navigationBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            reduceMotion: root.reduceMotion
            onMenuRequested: source => windowMenu.openFrom(source)
        }

        PageArea {
            id: pageArea
            objectName: "pageArea"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: settingsResetBanner.visible ? settingsResetBanner.bottom : navigationBar.bottom
            anchors.bottom: parent.bottom
            route: AppNavigator.route
        }

        // The pet and the assistant's chat over the pages, below the bar.
        PogwellOverlay {
            id: pogwellOverlay
            objectName: "pogwellOverlay"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: navigationBar.bottom
            anchors.bottom: parent.bottom
            model: PogwellOverlayModel {}
            isOpen: AppNavigator.assistantPanelOpen
            onOpenRequested: open => AppNavigator.assistantPanelOpen = open
            dockInset: 76
            monitor: ShellMonitor
        }

        // Above the page, which makes room for it, until dismissed.
        SettingsResetBanner {
            id: settingsResetBanner
            anchors.top: navigationBar.bottom
            anchors.topMargin: 8
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 24, 760)
            notice: root.settingsResetNotice
        }

        // A right-click on the band at the top opens the window menu where it was clicked.
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => {
                if (eventPoint.position.y < navigationBar.height)
                    windowMenu.openAt(eventPoint.position.x, eventPoint.position.y)
            }
        }
    }

    // The first-run guide above everything while it is on screen; once it goes, the page takes
    // the focus.
    Loader {
        id: guideLoader
        objectName: "guideLoader"
        anchors.fill: parent
        active: UsageGuideState.isPresented
        focus: active
        sourceComponent: UsageGuideOverlay {}
        onActiveChanged: {
            if (!active)
                CVLater.call(pageArea.placeFocus)
        }
    }

    WindowMenu {
        id: windowMenu
        objectName: "windowMenu"
    }

    ShellShortcuts {}

    // The command palette, a sheet over the window; a new palette for each opening, so each starts
    // with an empty query.
    Controls.Popup {
        id: palettePopup
        objectName: "commandPalettePopup"
        anchors.centerIn: parent
        modal: true
        padding: 0
        background: null
        // The palette takes the keyboard while it shows, wherever the focus was, and gives it
        // back as it closes.
        focus: true
        closePolicy: Controls.Popup.CloseOnPressOutside | Controls.Popup.CloseOnEscape
        visible: root.commandPalettePresented
        onClosed: root.commandPalettePresented = false

        Loader {
            id: paletteLoader
            focus: true
            active: root.commandPaletteLoaded
            sourceComponent: CommandPaletteView {}
        }
    }

    Connections {
        target: paletteLoader.item as CommandPaletteView
        function onCloseRequested() { root.commandPalettePresented = false }
    }

    CVSheetFocus {
        popup: palettePopup
        first: paletteLoader.item ? (paletteLoader.item as CommandPaletteView).searchField : null
        fallback: pageArea
    }

    AboutPanel {
        id: aboutPanel
        objectName: "aboutPanel"
    }

    Connections {
        target: ShellCommands
        function onAboutRequested() { aboutPanel.open() }
    }

    QuitConfirmDialog {
        id: quitConfirmDialog
        objectName: "quitConfirmDialog"
        onAnswer: confirmed => AppNavigator.answerQuitConfirmation(confirmed)
    }

    Connections {
        target: AppNavigator
        function onQuitConfirmationRequested(message, informativeText, quitTitle, cancelTitle) {
            quitConfirmDialog.ask(message, informativeText, quitTitle, cancelTitle)
        }
    }

    // Ctrl+K opens the palette, and closes it again while it shows.
    NotificationListener {
        name: "Corvane.OpenCommandPalette"
        onPosted: {
            if (!root.guidePresented)
                root.commandPalettePresented = !root.commandPalettePresented
        }
    }

    // The start-up work of each show of the window.
    function reportFirstDisplay() {
        MenuBarControl.restoreFromDefaults()
        // The status line follows the monitor from the first display on.
        MonitorAIAssist.start()
        AppUpdate.checkForUpdateIfNeeded()
    }

    Connections {
        target: Application
        function onActiveChanged() {
            if (Application.active)
                AppUpdate.checkForUpdateIfNeeded()
        }
    }

    MainWindowVisibilityObserver {
        onVisibilityReported: visible => ShellMonitor.setMainWindowVisible(visible)
    }

    // At the application's start the first frame goes first.
    Connections {
        target: LaunchPhase
        function onOver() { root.reportFirstDisplay() }
    }

    Component.onCompleted: {
        ShellMonitor.setMonitorPageVisible(monitorPageSeen)
        if (LaunchPhase.isOver)
            reportFirstDisplay()
    }
    Component.onDestruction: {
        ShellMonitor.setMainWindowVisible(false)
        ShellMonitor.setMonitorPageVisible(false)
    }
}

import QtQuick
import QtTest
import Corvane
import CorvaneTest

ComponentTestCase {
    id: testCase
    name: "ContentView"

    Component {
        id: mainScene
        MainWindow {
            width: 960
            height: 760
            ContentView {
                anchors.fill: parent
            }
        }
    }

    Component {
        id: refreshListener
        NotificationListener {
            property int heard: 0
            name: "Corvane.RefreshCurrentRoute"
            onPosted: heard += 1
        }
    }

    SignalSpy {
        id: heard
        target: ShellMonitor
        signalName: "reported"
    }

    function init() {
        AppNavigator.route = AppNavigator.Diagnostic
        AppNavigator.monitorTab = AppNavigator.Dashboard
        // A fresh test home would show the first-run guide.
        UsageGuideState.skip()
        ShellCommands.guidePresented = false
        verify(TestEnvironment.setDefault("app.language", "en"))
        verify(TestEnvironment.useButtonLayout(WindowControls, ":minimize,maximize,close"))
        heard.clear()
    }

    function makeWindow() {
        // Parented, so that the collector never deletes it: a parentless window can be swept while
        // its own destruction runs handlers, which crashes Qt 6.4.
        const window = createTemporaryObject(mainScene, testCase)
        window.show()
        waitForRendering(window.contentItem)
        window.requestActivate()
        tryVerify(() => window.active)
        return window
    }

    // A named item inside `parent`, a window or an item.
    function child(parent, name) {
        const found = findChild(parent.contentItem ?? parent, name)
        verify(found, name)
        return found
    }

    function lastReport(spy, signal) {
        for (let index = spy.count - 1; index >= 0; --index) {
            if (spy.signalArguments[index][0] === signal)
                return spy.signalArguments[index][1]
        }
        return undefined
    }

    // The shell on the cleanup page, as a screen reader and the keyboard meet it: every control
    // is named, and the Tab order follows the bar from left to right: the page tabs, the page,
    // and the window's own buttons last, whichever end they stand at.
    function test_theShellIsNamedAndReachableByTab() {
        AppNavigator.route = AppNavigator.Cleanup
        for (const layout of [{text: "close,minimize,maximize:",
                               order: ["closeButton", "minimizeButton", "maximizeButton"]},
                              {text: ":minimize,maximize,close",
                               order: ["minimizeButton", "maximizeButton", "closeButton"]}]) {
            verify(TestEnvironment.useButtonLayout(WindowControls, layout.text))
            const window = makeWindow()
            compare(AccessibilityAudit.problems(window.contentItem), [])
            compare(AccessibilityAudit.focusProblems(window.contentItem), [], layout.text)
            // From the bar's first control round the whole ring. Placed in the bar, the focus
            // lands on the tab of the page shown.
            const bar = child(window, "navigationBar")
            verify(CVFocus.place(bar))
            compare(window.activeFocusItem.objectName, "tab_1")
            child(window, "tab_0").forceActiveFocus(Qt.TabFocusReason)
            const first = window.activeFocusItem
            const names = [first.objectName].concat(
                AccessibilityAudit.tabChain(window.contentItem).map(stop => stop.item.objectName))
            compare(names[names.length - 1], first.objectName, "the ring closes")
            names.pop()
            verify(names.includes("tab_0"), names.join())
            verify(names.includes("cleanup.scanPrimary"), names.join())
            compare(names.slice(-3), layout.order, layout.text + ": " + names.join())
            verify(names.indexOf("tab_0") < names.indexOf("cleanup.scanPrimary"), names.join())

            // Shift+Tab from the bar's first control meets the window's buttons, last to first.
            first.forceActiveFocus(Qt.TabFocusReason)
            const backwards = []
            for (let press = 0; press < 3; ++press) {
                keyClick(Qt.Key_Backtab)
                backwards.push(window.activeFocusItem ? window.activeFocusItem.objectName : "")
            }
            compare(backwards, layout.order.slice().reverse(), layout.text)
            window.destroy()
        }
    }

    // A screen reader entering the page strip hears what it is in the interface language.
    function test_theBarReadsInEitherLanguage() {
        inEachLanguage(language => {
            const window = makeWindow()
            const bar = child(window, "navigationBar")
            compare(AccessibilityAudit.treeProblems(bar, language, []), [], language)
            const pill = AccessibilityAudit.describe(child(window, "workbench.navigation"))
            compare(pill.roleName, "PageTabList")
            compare(pill.name, language === "en" ? "Pages" : "页面")
            window.destroy()
        })
    }

    // The focus is never left on nothing: at start it is on the page's first useful control,
    // after Ctrl+1...7 on the new page's, after the palette ran a page command on that page's,
    // and back on the page once the first-run guide closes.
    function test_focusLandsOnThePage() {
        AppNavigator.route = AppNavigator.Cleanup
        const window = makeWindow()
        const area = child(window, "pageArea")
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "cleanup.scanPrimary",
                  2000, "at start")
        // Every page that has a control takes the focus on it (the cleanup and AI tool pages do).
        let placed = []
        for (let index = 1; index <= 7; ++index) {
            keySequence("Ctrl+" + index)
            waitForRendering(window.contentItem)
            const page = child(window, "pageLoader").item
            tryVerify(() => CVFocus.firstControl(page) === null
                      || (CVFocus.holdsFocus(page) && !CVFocus.isLost(page)), 2000,
                      "after Ctrl+" + index + ": "
                      + (window.activeFocusItem ? window.activeFocusItem.objectName : "nothing"))
            if (CVFocus.holdsFocus(page)) {
                verify(AccessibilityAudit.describe(window.activeFocusItem).name !== "", "Ctrl+" + index)
                placed.push(index)
            }
        }
        verify(placed.includes(2) && placed.includes(3), placed)

        // A page that opens on one of its tabs takes the focus on that tab, not on its first.
        AppNavigator.monitorTab = AppNavigator.RAM
        keySequence("Ctrl+6")
        tryVerify(() => window.activeFocusItem
                  && AccessibilityAudit.describe(window.activeFocusItem).roleName === "PageTab", 2000)
        const shownTab = AccessibilityAudit.describe(window.activeFocusItem)
        verify(shownTab.selected, shownTab.name + " has the focus, not the tab shown")
        compare(shownTab.name, "Memory")

        keySequence("Ctrl+2")
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "cleanup.scanPrimary")
        keySequence("Ctrl+K")
        const view = child(window, "contentView")
        tryVerify(() => view.commandPalettePresented)
        for (const character of "ai tools")
            keyClick(character)
        keyClick(Qt.Key_Return)
        tryCompare(AppNavigator, "route", AppNavigator.AITools)
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "aitools.card",
                  2000, window.activeFocusItem ? window.activeFocusItem.objectName : "nothing")

        UsageGuideState.replay()
        tryVerify(() => child(window, "usageGuide.next").activeFocus)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !UsageGuideState.isPresented)
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "aitools.card",
                  2000, "after the guide: " + (window.activeFocusItem ? window.activeFocusItem.objectName : "nothing"))
    }

    function test_tabsFollowThePageOrderAndSwitchThePage() {
        const window = makeWindow()
        const pill = child(window, "workbench.navigation")
        const titles = []
        for (let index = 0; index < 7; ++index)
            titles.push(child(pill, "tab_" + index).Accessible.name)
        compare(titles, ["Health", "Cleanup", "AI Tools", "Disk Map", "Software", "Monitor",
                         "Settings"])

        const area = child(window, "pageArea")
        compare(area.shownRoute, AppNavigator.Diagnostic)
        mouseClick(child(pill, "tab_3"))
        compare(AppNavigator.route, AppNavigator.DiskMap)
        compare(area.shownRoute, AppNavigator.DiskMap)
        AppNavigator.route = AppNavigator.Software
        compare(area.shownRoute, AppNavigator.Software)
        compare(pill.selection, AppNavigator.Software)
    }

    // The routes of the pages built under `item`: a page knows the route it was built for.
    function builtPages(item) {
        let routes = []
        const children = item.children ?? []
        for (let index = 0; index < children.length; ++index) {
            const node = children[index]
            if (typeof node.route === "number" && node.route >= 0)
                routes.push(node.route)
            routes = routes.concat(builtPages(node))
        }
        return routes
    }

    // At the start only the shown page is built; a page is built when it is first asked for,
    // from a tab or from elsewhere in the application.
    function test_onlyThePagesAskedForAreBuilt() {
        const window = makeWindow()
        const area = child(window, "pageArea")
        compare(builtPages(area), [AppNavigator.Diagnostic])
        AppNavigator.route = AppNavigator.Monitor
        compare(area.shownRoute, AppNavigator.Monitor)
        const built = builtPages(area)
        verify(built.indexOf(AppNavigator.Monitor) >= 0, JSON.stringify(built))
        for (const route of [AppNavigator.Cleanup, AppNavigator.AITools, AppNavigator.Software,
                             AppNavigator.DiskMap, AppNavigator.Settings])
            compare(built.indexOf(route), -1, JSON.stringify(built))
        // A finding's link to a page not built yet opens it.
        AppNavigator.focusSoftware("/usr/share/applications/none.desktop", "", "")
        tryCompare(area, "shownRoute", AppNavigator.Software)
        verify(builtPages(area).indexOf(AppNavigator.Software) >= 0)
    }

    function test_theMonitorHearsOfTheMonitorPageAndTheWindow() {
        const window = makeWindow()
        AppNavigator.route = AppNavigator.Monitor
        compare(lastReport(heard, "monitorPage"), true)
        AppNavigator.route = AppNavigator.Cleanup
        compare(lastReport(heard, "monitorPage"), false)

        heard.clear()
        window.showMinimized()
        tryVerify(() => lastReport(heard, "mainWindow") === false)
        window.showNormal()
        tryVerify(() => lastReport(heard, "mainWindow") === true)

        // Closing the window is the root view's removal; showing it again its first display.
        AppNavigator.route = AppNavigator.Monitor
        heard.clear()
        window.close()
        tryVerify(() => lastReport(heard, "mainWindow") === false)
        tryVerify(() => lastReport(heard, "monitorPage") === false)
        window.show()
        tryVerify(() => lastReport(heard, "monitorPage") === true)
    }

    function test_theBarScrollsInANarrowWindow() {
        const window = makeWindow()
        const bar = child(window, "navigationBar")
        const pill = child(window, "workbench.navigation")
        verify(bar.centred)
        const pillCentre = pill.mapToItem(bar, pill.width / 2, 0).x
        verify(Math.abs(pillCentre - bar.width / 2) <= 1, pillCentre)
        verify(pill.mapToItem(bar, 0, 0).x >= bar.leadingReserve)

        // The English titles need more than 640 points with the reserve and the trailing group.
        window.width = 640
        tryVerify(() => !bar.centred)
        verify(bar.leadingReserve + pill.implicitWidth + bar.trailingGroupWidth > 640)
        const scroller = child(window, "tabScroller")
        verify(scroller.visible)
        compare(scroller.x, bar.leadingReserve)
        AppNavigator.route = AppNavigator.Settings
        tryVerify(() => scroller.contentX > 0)
        const tab = child(pill, "tab_6")
        const limit = scroller.contentWidth - scroller.width
        tryVerify(() => {
            const centre = tab.mapToItem(scroller, tab.width / 2, 0).x
            return Math.abs(centre - scroller.width / 2) <= 1
                || Math.abs(scroller.contentX - limit) <= 1
        }, 5000, "the selected tab is centred or the pill scrolled to its end")
        AppNavigator.route = AppNavigator.Diagnostic
        tryCompare(scroller, "contentX", 0)

        window.width = 960
        tryVerify(() => bar.centred)
        verify(!scroller.visible)
    }

    // From the smallest window up, in both languages: the centred pill lies whole between the
    // window buttons' reserve and the menu button; a pill that does not fit scrolls instead, its
    // selected tab in view.
    function test_noTabIsClippedAtAnyWidth() {
        const window = makeWindow()
        const bar = child(window, "navigationBar")
        const pill = child(window, "workbench.navigation")
        const menuButton = child(window, "windowMenuButton")
        const scroller = child(window, "tabScroller")
        AppNavigator.route = AppNavigator.Settings
        inEachLanguage(language => {
            for (let width = 640; width <= 1000; width += 20) {
                window.width = width
                waitForRendering(window.contentItem)
                const left = pill.mapToItem(bar, 0, 0).x
                const right = pill.mapToItem(bar, pill.width, 0).x
                if (bar.centred) {
                    verify(left >= bar.leadingReserve && right <= menuButton.x,
                           language + " " + width)
                } else {
                    const tab = child(pill, "tab_6")
                    tryVerify(() => {
                        const start = tab.mapToItem(scroller, 0, 0).x
                        return start >= 0 && start + tab.width <= scroller.width
                    }, 5000, language + " " + width + ": the selected tab is in view")
                }
            }
        })
    }

    function sameColour(actual, expected) {
        const tolerance = 3 / 255
        return Math.abs(actual.r - expected.r) <= tolerance
            && Math.abs(actual.g - expected.g) <= tolerance
            && Math.abs(actual.b - expected.b) <= tolerance
    }

    // Pictures of the window with its navigation bar and with the About panel at the smallest
    // and a large size, in both languages and appearances. No tab's title is cut short, the
    // centred pill lies whole in the bar, and the panel's OK button is drawn in the accent.
    function test_snapshotsOfTheBarAndTheAboutPanel() {
        const window = makeWindow()
        const bar = child(window, "navigationBar")
        const pill = child(window, "workbench.navigation")
        const menuButton = child(window, "windowMenuButton")
        const about = child(window, "contentView").aboutPanel
        const scroller = child(window, "tabScroller")
        const sizes = [{name: "min", width: 640, height: 500}, {name: "large", width: 1600, height: 1000}]
        inEachLook({sizes: sizes, stage: window}, ({language, label}) => {
            // The first page and the last, whose tab the scrolling pill brings in view.
            for (const route of [{name: "health", value: AppNavigator.Diagnostic, tab: 0},
                                 {name: "settings", value: AppNavigator.Settings, tab: 6}]) {
                AppNavigator.route = route.value
                waitForRendering(window.contentItem)
                grabImage(window.contentItem).save(TestEnvironment.snapshotPath(
                    "navigation-bar-" + route.name + "-" + label + ".png"))
                compare(TestEnvironment.languageProblems(
                            window.contentItem, language,
                            ["English", "中文", TestEnvironment.accountName()]), [],
                        route.name + "-" + label + ": texts not in the interface language")
                for (let index = 0; index < 7; ++index) {
                    const tab = child(pill, "tab_" + index)
                    verify(!child(tab, "tabTitle").truncated, label + ": tab " + index)
                    verify(tab.width >= tab.implicitWidth, label + ": tab " + index)
                }
                if (bar.centred) {
                    const left = pill.mapToItem(bar, 0, 0).x
                    const right = pill.mapToItem(bar, pill.width, 0).x
                    verify(left >= bar.leadingReserve && right <= menuButton.x,
                           label + ": the pill is whole")
                } else {
                    const tab = child(pill, "tab_" + route.tab)
                    tryVerify(() => {
                        const start = tab.mapToItem(scroller, 0, 0).x
                        return start >= 0 && start + tab.width <= scroller.width
                    }, 5000, label + ": the selected tab is in view")
                }
            }

            ShellCommands.perform("about")
            tryVerify(() => about.opened)
            waitForRendering(window.contentItem)
            const image = grabImage(window.contentItem)
            image.save(TestEnvironment.snapshotPath("about-panel-" + label + ".png"))
            compare(TestEnvironment.languageProblems(
                        window.contentItem, language,
                        ["English", "中文", TestEnvironment.accountName()]), [],
                    "about-" + label + ": texts not in the interface language")
            const ok = child(about.contentItem, "aboutOK")
            const centre = ok.mapToItem(window.contentItem, ok.width / 2, 3)
            verify(sameColour(image.pixel(Math.round(centre.x), Math.round(centre.y)),
                              CVTheme.accent), label + ": the OK button's face")
            about.close()
            tryVerify(() => !about.visible)

            // The window menu, whole or scrolling, inside the window.
            const menu = child(window, "contentView").windowMenu
            mouseClick(menuButton)
            tryVerify(() => menu.opened)
            waitForRendering(window.contentItem)
            grabImage(window.contentItem).save(
                TestEnvironment.snapshotPath("window-menu-" + label + ".png"))
            verify(menu.y + menu.height <= window.height - 8, label + ": the menu fits")
            menu.close()
            tryVerify(() => !menu.visible)
        })
    }

    // Where the desktop puts the window buttons, the bar leaves them room: the tabs start after
    // the leading ones, the menu button stands before the trailing ones, and no control of the
    // bar lies under a button.
    function test_theBarLeavesRoomWhereTheButtonsStand() {
        const window = makeWindow()
        const bar = child(window, "navigationBar")
        const pill = child(window, "workbench.navigation")
        const menuButton = child(window, "windowMenuButton")
        const cases = [
            {layout: ":minimize,maximize,close", leading: 14, trailing: 12 + 84 + 10},
            {layout: "close,minimize,maximize:", leading: 12 + 84 + 12, trailing: 14},
            {layout: "close:minimize,maximize", leading: 12 + 24 + 12, trailing: 12 + 54 + 10},
            {layout: "appmenu:", leading: 14, trailing: 14},
        ]
        for (const width of [640, 960]) {
            window.width = width
            for (const each of cases) {
                verify(TestEnvironment.useButtonLayout(WindowControls, each.layout))
                waitForRendering(window.contentItem)
                const label = each.layout + " at " + width
                compare(bar.leadingReserve, each.leading, label)
                compare(bar.trailingReserve, each.trailing, label)
                compare(menuButton.mapToItem(bar, menuButton.width, 0).x, width - each.trailing,
                        label)
                const tabsStart = bar.centred ? pill.mapToItem(bar, 0, 0).x
                                              : child(window, "tabScroller").x
                verify(tabsStart >= each.leading, label + ": " + tabsStart)
                for (const kind of ["close", "minimize", "maximize"]) {
                    const button = findChild(window.contentItem, kind + "Button")
                    if (!button || !button.visible)
                        continue
                    const left = button.mapToItem(bar, 0, 0).x
                    const right = left + button.width
                    verify(right <= tabsStart || left >= menuButton.mapToItem(bar, menuButton.width, 0).x,
                           label + ": " + kind + " is clear of the bar's controls")
                }
            }
        }
    }

    // At the smallest window the English tabs scroll: a mark at each edge beyond which tabs lie,
    // whose button brings them into view a page at a time, so every tab can be reached; a tab
    // that takes the keyboard focus is scrolled into view too.
    function test_marksShowThatMoreTabsLieBeyondTheEdge() {
        const window = makeWindow()
        window.width = 640
        window.height = 500
        const bar = child(window, "navigationBar")
        const pill = child(window, "workbench.navigation")
        const scroller = child(window, "tabScroller")
        const before = child(window, "tabsBefore")
        const after = child(window, "tabsAfter")
        tryVerify(() => !bar.centred)
        waitForRendering(window.contentItem)
        tryCompare(scroller, "contentX", 0)
        verify(after.visible, "tabs lie beyond the right edge")
        verify(!before.visible, "none before the first")
        compare(child(after, "overflowButton").Accessible.name, "Show more tabs")

        const seen = new Set()
        const noteVisibleTabs = () => {
            for (let index = 0; index < 7; ++index) {
                const tab = child(pill, "tab_" + index)
                const start = tab.mapToItem(scroller, 0, 0).x
                if (start >= 0 && start + tab.width <= scroller.width)
                    seen.add(index)
            }
        }
        noteVisibleTabs()
        for (let click = 0; click < 10 && bar.moreAfter; ++click) {
            const target = scroller.contentX
            mouseClick(child(after, "overflowButton"))
            tryVerify(() => scroller.contentX > target)
            wait(200)
            noteVisibleTabs()
        }
        verify(!after.visible, "the mark goes at the end")
        verify(before.visible, "and the other edge has one")
        compare(child(before, "overflowButton").Accessible.name, "Show earlier tabs")
        compare(Array.from(seen).sort(), [0, 1, 2, 3, 4, 5, 6], "every tab came into view")

        for (let click = 0; click < 10 && bar.moreBefore; ++click)
            mouseClick(child(before, "overflowButton"))
        tryCompare(scroller, "contentX", 0)
        verify(!before.visible)

        // Tab into the pill and on to its last tab: it comes into view.
        const last = child(pill, "tab_6")
        last.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => {
            const start = last.mapToItem(scroller, 0, 0).x
            return start >= 0 && start + last.width <= scroller.width
        }, 5000, "the focused tab is scrolled into view")
        compare(AppNavigator.route, AppNavigator.Diagnostic, "focus alone selects nothing")
    }

    // At 640 by 500 the window menu opens below its button and inside the window; what does not
    // fit scrolls, and the keyboard's highlight is kept in view.
    function test_theMenuStaysInsideASmallWindow() {
        const window = makeWindow()
        window.width = 640
        window.height = 500
        waitForRendering(window.contentItem)
        const menu = child(window, "contentView").windowMenu
        const menuButton = child(window, "windowMenuButton")
        mouseClick(menuButton)
        tryVerify(() => menu.opened)
        verify(menu.y >= menuButton.mapToItem(null, 0, menuButton.height).y)
        verify(menu.x >= 8 && menu.x + menu.width <= window.width - 8)
        verify(menu.y + menu.height <= window.height - 8)
        const scroller = findChild(menu.contentItem.parent, "windowMenuScroller")
        verify(scroller.contentHeight > scroller.height, "the menu scrolls at this height")
        verify(findChild(menu.contentItem, "menuRow_statusPanel"))

        for (let step = 0; step < 30; ++step)
            keyClick(Qt.Key_Down)
        compare(menu.highlighted, "guide")
        const row = findChild(menu.contentItem, "menuRow_guide")
        const top = row.mapToItem(scroller, 0, 0).y
        verify(top >= 0 && top + row.height <= scroller.height + 1, "the last command is in view")
        for (let step = 0; step < 30; ++step)
            keyClick(Qt.Key_Up)
        compare(menu.highlighted, "about")
        compare(scroller.contentY, 0)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !menu.visible)

        // Opened where the band was right-clicked near the right edge: moved in.
        menu.openAt(window.width - 20, 24)
        tryVerify(() => menu.opened)
        verify(menu.x + menu.width <= window.width - 8)
        verify(menu.y + menu.height <= window.height - 8)
        keyClick(Qt.Key_Escape)
    }

    function test_thePaletteOpensUnlessTheGuideIsShown() {
        const window = makeWindow()
        const view = child(window, "contentView")
        ShellCommands.guidePresented = true
        TestEnvironment.post("Corvane.OpenCommandPalette")
        wait(50)
        verify(!view.commandPalettePresented)
        verify(!child(window, "mainLayer").enabled)
        ShellCommands.guidePresented = false
        TestEnvironment.post("Corvane.OpenCommandPalette")
        tryVerify(() => view.commandPalettePresented)
    }

    function test_theMenuAndItsShortcutsRunTheCommands() {
        const window = makeWindow()
        mouseClick(child(window, "windowMenuButton"))
        const menu = child(window, "contentView").windowMenu
        tryVerify(() => menu.opened)
        const row = findChild(menu.contentItem, "menuRow_page.software")
        verify(row)
        mouseClick(row, row.width / 2, row.height - 4)
        compare(AppNavigator.route, AppNavigator.Software)
        tryVerify(() => !menu.visible)

        keySequence("Ctrl+4")
        compare(AppNavigator.route, AppNavigator.DiskMap)
        keySequence("Ctrl+]")
        compare(AppNavigator.monitorTab, AppNavigator.Dashboard, "only on the monitor page")
        keySequence("Ctrl+6")
        keySequence("Ctrl+[")
        compare(AppNavigator.monitorTab, AppNavigator.History)

        // F5 refreshes the page as Ctrl+R does.
        const refreshes = createTemporaryObject(refreshListener, testCase)
        keySequence("F5")
        keySequence("Ctrl+R")
        tryCompare(refreshes, "heard", 2)

        ShellCommands.guidePresented = true
        keySequence("Ctrl+2")
        compare(AppNavigator.route, AppNavigator.Monitor, "the guide disables the shortcuts")
    }

    function test_theMenuOpensFromTheBandAndAnswersTheKeyboard() {
        const window = makeWindow()
        const menu = child(window, "contentView").windowMenu
        // A right-click on an empty part of the band.
        mouseClick(window.contentItem, 140, 24, Qt.RightButton)
        tryVerify(() => menu.opened)
        compare(menu.highlighted, "")
        keyClick(Qt.Key_Down)
        compare(menu.highlighted, "about")
        keyClick(Qt.Key_Up)
        compare(menu.highlighted, "about", "the highlight stops at the top")
        // Disabled commands are passed over: the monitor tabs away from the monitor page.
        for (let step = 0; step < 30; ++step)
            keyClick(Qt.Key_Down)
        compare(menu.highlighted, "guide")
        keyClick(Qt.Key_Up)
        compare(menu.highlighted, "page.settings")
        keyClick(Qt.Key_Return)
        compare(AppNavigator.route, AppNavigator.Settings)
        tryVerify(() => !menu.visible)

        mouseClick(window.contentItem, 140, 300, Qt.RightButton)
        wait(50)
        verify(!menu.visible, "only the band opens the menu")
    }

    function test_reducedMotionScrollsAtOnce() {
        const window = makeWindow()
        const bar = child(window, "navigationBar")
        const scroller = child(window, "tabScroller")
        bar.reduceMotion = true
        window.width = 640
        tryVerify(() => !bar.centred)
        AppNavigator.route = AppNavigator.Settings
        verify(scroller.contentX > 0, "no animation: the pill is scrolled at once")
    }

    function test_theTabsFollowTheLanguage() {
        const window = makeWindow()
        const pill = child(window, "workbench.navigation")
        verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
        tryCompare(child(pill, "tab_0").Accessible, "name", "健康")
        compare(ShellCommands.navigationMenuTitle, "导航")
        verify(TestEnvironment.setDefault("app.language", "en"))
        tryCompare(child(pill, "tab_0").Accessible, "name", "Health")
        compare(ShellCommands.navigationMenuTitle, "Navigate")
        // With no choice of its own the menu speaks the interface's language, whichever it is.
        verify(TestEnvironment.setDefault("app.language", "system"))
        tryCompare(ShellCommands, "navigationMenuTitle",
                   L10n.language === "en" ? "Navigate" : "导航")
    }
}

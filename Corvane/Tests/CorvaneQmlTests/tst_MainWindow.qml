import QtQuick
import QtTest
import Corvane
import CorvaneTest

ComponentTestCase {
    id: testCase
    name: "MainWindow"

    Component {
        id: mainWindow
        MainWindow {
            Rectangle {
                objectName: "rootView"
                anchors.fill: parent
                color: "transparent"
            }
        }
    }

    // A window with two controls of its own content.
    Component {
        id: contentWindow
        MainWindow {
            Row {
                y: 80
                x: 80
                spacing: 12
                CVButton { objectName: "firstControl"; title: "First" }
                CVButton { objectName: "secondControl"; title: "Second" }
            }
        }
    }

    Component {
        id: plainWindow
        Window {
            width: 300
            height: 200
        }
    }

    Component {
        id: installer
        WindowChromeInstaller {}
    }

    Component {
        id: spy
        SignalSpy {}
    }

    function init() {
        verify(TestEnvironment.useButtonLayout(WindowControls, ":minimize,maximize,close"))
    }

    function makeWindow() {
        // Parented, so that the collector never deletes it: a parentless window can be swept while
        // its own destruction runs handlers, which crashes Qt 6.4.
        const window = createTemporaryObject(mainWindow, testCase)
        window.show()
        waitForRendering(window.contentItem)
        return window
    }

    // Each layout the desktop may publish puts its buttons, and only those, at its ends: 24-point
    // round buttons 6 points apart, 12 points in from the edge, centred in the 48-point band.
    function test_theButtonsStandWhereTheLayoutPutsThem() {
        const window = makeWindow()
        const cases = [
            {layout: ":minimize,maximize,close", leading: [],
             trailing: ["minimize", "maximize", "close"]},
            {layout: "close,minimize,maximize:", leading: ["close", "minimize", "maximize"],
             trailing: []},
            {layout: "appmenu:close", leading: [], trailing: ["close"]},
            {layout: "close:maximize", leading: ["close"], trailing: ["maximize"]},
            {layout: "appmenu:", leading: [], trailing: []},
        ]
        for (const each of cases) {
            verify(TestEnvironment.useButtonLayout(WindowControls, each.layout))
            waitForRendering(window.contentItem)
            const expected = {}
            each.leading.forEach((kind, index) => expected[kind] = 12 + index * 30)
            const start = window.width - 12 - (each.trailing.length * 30 - 6)
            each.trailing.forEach((kind, index) => expected[kind] = start + index * 30)
            for (const kind of ["close", "minimize", "maximize"]) {
                const button = findChild(window.contentItem, kind + "Button")
                if (expected[kind] === undefined) {
                    verify(!button || !button.visible, each.layout + ": no " + kind)
                    continue
                }
                verify(button, each.layout + ": " + kind)
                const origin = button.mapToItem(null, 0, 0)
                compare(origin.x, expected[kind], each.layout + ": " + kind)
                compare(origin.y + button.height / 2, 24, each.layout + ": " + kind)
                compare(button.width, 24)
            }
        }
        compare(window.minimumWidth, 640)
        compare(window.minimumHeight, 500)
        const rootView = findChild(window.contentItem, "rootView")
        compare(rootView.width, window.width)
        compare(rootView.height, window.height)
    }

    // The trailing buttons follow the window's right edge as it is resized.
    function test_trailingButtonsFollowTheRightEdge() {
        const window = makeWindow()
        const close = findChild(window.contentItem, "closeButton")
        window.width = 700
        tryVerify(() => close.mapToItem(null, 0, 0).x === 700 - 12 - 24)
    }

    function test_maximizeTogglesAndCloseHides() {
        const window = makeWindow()
        const maximize = findChild(window.contentItem, "maximizeButton")
        compare(maximize.Accessible.name, "Maximize")
        mouseClick(maximize)
        tryCompare(window, "visibility", Window.Maximized)
        tryCompare(maximize.Accessible, "name", "Restore")
        verify(maximize.maximized, "the glyph shows two squares")
        mouseClick(maximize)
        tryCompare(window, "visibility", Window.Windowed)
        mouseDoubleClickSequence(window.contentItem, 400, 20)
        tryCompare(window, "visibility", Window.Maximized)
        mouseDoubleClickSequence(window.contentItem, 400, 20)
        tryCompare(window, "visibility", Window.Windowed)

        mouseClick(findChild(window.contentItem, "minimizeButton"))
        tryCompare(window, "visibility", Window.Minimized)
        window.showNormal()
        mouseClick(findChild(window.contentItem, "closeButton"))
        tryCompare(window, "visible", false)
    }

    // Space on a focused button presses it, as a click does.
    function test_theButtonsAnswerTheKeyboard() {
        verify(TestEnvironment.useButtonLayout(WindowControls, "close,minimize,maximize:"))
        const window = makeWindow()
        window.requestActivate()
        tryVerify(() => window.active)
        const maximize = findChild(window.contentItem, "maximizeButton")
        maximize.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryCompare(window, "visibility", Window.Maximized)
        keyClick(Qt.Key_Return)
        tryCompare(window, "visibility", Window.Windowed)
    }

    // Tab meets the window's own buttons after the content, at either end and with both, each
    // with its round ring drawn; Space on a focused Close closes as a click does.
    function test_theButtonsComeLastAndShowTheirFocus() {
        for (const layout of [{text: "close,minimize,maximize:", order: ["close", "minimize", "maximize"]},
                              {text: ":minimize,maximize,close", order: ["minimize", "maximize", "close"]},
                              {text: "close:minimize,maximize", order: ["close", "minimize", "maximize"]}]) {
            verify(TestEnvironment.useButtonLayout(WindowControls, layout.text))
            const window = createTemporaryObject(contentWindow, testCase)
            window.show()
            waitForRendering(window.contentItem)
            window.requestActivate()
            tryVerify(() => window.active)
            const chain = AccessibilityAudit.tabChain(window.contentItem)
            compare(chain.map(stop => stop.item.objectName),
                    ["firstControl", "secondControl"].concat(layout.order.map(kind => kind + "Button")),
                    layout.text)
            for (const stop of chain)
                verify(stop.focusRing && stop.onScreen, layout.text + ": " + stop.label)
            compare(AccessibilityAudit.focusProblems(window.contentItem), [], layout.text)

            const close = findChild(window.contentItem, "closeButton")
            close.forceActiveFocus(Qt.TabFocusReason)
            const ring = findChild(close, "focusRing")
            verify(ring.visible, "the ring shows on the focused button itself")
            compare(ring.width, close.width + 4)
            inEachLook({languages: ["en"], item: window.contentItem}, look => {
                grabImage(window.contentItem).save(TestEnvironment.snapshotPath(
                    "window-buttons-focus-" + layout.order.join("-") + "-" + look.appearance + ".png"))
            })
            keyClick(Qt.Key_Space)
            tryCompare(window, "visible", false)
            window.destroy()
        }
    }

    function test_visibilityIsReportedOnChanges() {
        const window = createTemporaryObject(mainWindow, testCase)
        const reports = createTemporaryObject(spy, testCase,
                                              {target: window, signalName: "visibilityReported"})
        window.show()
        tryVerify(() => reports.count > 0 && reports.signalArguments[reports.count - 1][0] === true)
        window.showMinimized()
        tryVerify(() => reports.signalArguments[reports.count - 1][0] === false)
        window.showNormal()
        tryVerify(() => reports.signalArguments[reports.count - 1][0] === true)
    }

    function test_theChromeIsAppliedOncePerWindow() {
        const window = createTemporaryObject(plainWindow, testCase)
        window.show()
        waitForRendering(window.contentItem)
        const first = createTemporaryObject(installer, window.contentItem)
        const second = createTemporaryObject(installer, window.contentItem)
        const firstApplied = createTemporaryObject(spy, testCase,
                                                   {target: first, signalName: "chromeApplied"})
        const secondApplied = createTemporaryObject(spy, testCase,
                                                    {target: second, signalName: "chromeApplied"})
        // A shown window gets its chrome on a later turn of the event loop.
        tryVerify(() => firstApplied.count + secondApplied.count > 0)
        wait(20)
        compare(firstApplied.count + secondApplied.count, 1)
        compare(window.width, 960)
        compare(window.height, 760)
        compare(window.minimumWidth, 640)

        // Moved into another window, an installer configures that one.
        const other = createTemporaryObject(plainWindow, testCase)
        other.show()
        first.parent = other.contentItem
        tryCompare(other, "width", 960)
        compare(firstApplied.count + secondApplied.count, 2)
    }
}

import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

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

    function makeWindow() {
        const window = createTemporaryObject(mainWindow, null)
        window.show()
        waitForRendering(window.contentItem)
        return window
    }

    function test_theButtonsSitInTheTitleBand() {
        const window = makeWindow()
        const expected = {closeButton: 18, minimizeButton: 38, zoomButton: 58}
        for (const name in expected) {
            const button = findChild(window.contentItem, name)
            verify(button, name)
            const origin = button.mapToItem(null, 0, 0)
            compare(origin.x, expected[name], name)
            compare(origin.y + button.height / 2, 24, name)
        }
        compare(window.minimumWidth, 640)
        compare(window.minimumHeight, 500)
        const rootView = findChild(window.contentItem, "rootView")
        compare(rootView.width, window.width)
        compare(rootView.height, window.height)
    }

    function test_zoomTogglesAndCloseHides() {
        const window = makeWindow()
        const zoom = findChild(window.contentItem, "zoomButton")
        mouseClick(zoom)
        tryCompare(window, "visibility", Window.Maximized)
        mouseClick(zoom)
        tryCompare(window, "visibility", Window.Windowed)
        mouseDoubleClickSequence(window.contentItem, 400, 20)
        tryCompare(window, "visibility", Window.Maximized)

        mouseClick(findChild(window.contentItem, "closeButton"))
        tryCompare(window, "visible", false)
    }

    function test_visibilityIsReportedOnChanges() {
        const window = createTemporaryObject(mainWindow, null)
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
        const window = createTemporaryObject(plainWindow, null)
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
        const other = createTemporaryObject(plainWindow, null)
        other.show()
        first.parent = other.contentItem
        tryCompare(other, "width", 960)
        compare(firstApplied.count + secondApplied.count, 2)
    }
}

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The menu bar panel: the hover highlight handed from card to card, the footer's and the cards'
// navigation, a language change that keeps the panel's view state, and snapshots.
Item {
    id: stage
    width: 360
    height: 728

    Component {
        id: panelComponent
        MenuBarPanelView {
            model: MenuBarPanelModel {}
        }
    }

    ComponentTestCase {
        name: "MenuBarPanel"
        // The fixture machine's system.
        shownNames: ["Debian GNU/Linux 12 (bookworm)"]

        function makePanel() {
            const panel = createTemporaryObject(panelComponent, stage)
            verify(panel)
            waitForRendering(panel)
            return panel
        }

        function test_hoverIsHandedFromCardToCard() {
            const panel = makePanel()
            const cpu = findChild(panel, "card_" + AppNavigator.CPU)
            const ram = findChild(panel, "card_" + AppNavigator.RAM)
            verify(cpu && ram)
            mouseMove(cpu, cpu.width / 2, cpu.height / 2)
            compare(panel.hoveredTab, AppNavigator.CPU)
            // The card under the pointer draws the highlight, and only that one.
            verify(cpu.highlighted)
            verify(!ram.highlighted)
            mouseMove(ram, ram.width / 2, ram.height / 2)
            compare(panel.hoveredTab, AppNavigator.RAM)
            verify(ram.highlighted)
            verify(!cpu.highlighted)
            mouseMove(panel, panel.width / 2, panel.height - 5)
            compare(panel.hoveredTab, -1)
            verify(!ram.highlighted)
        }

        function test_footerAndCardsNavigate() {
            const panel = makePanel()
            const spy = createTemporaryObject(signalSpy, stage, { target: panel, signalName: "navigate" })
            mouseClick(findChild(panel, "openMonitorButton"))
            mouseClick(findChild(panel, "cleanupButton"))
            mouseClick(findChild(panel, "diskMapButton"))
            mouseClick(findChild(panel, "settingsButton"))
            const fans = findChild(panel, "card_" + AppNavigator.Sensors)
            mouseClick(fans)
            compare(spy.count, 5)
            compare(spy.signalArguments[0][0], AppNavigator.Monitor)
            compare(spy.signalArguments[0][1], AppNavigator.Dashboard)
            compare(spy.signalArguments[1][0], AppNavigator.Cleanup)
            compare(spy.signalArguments[1][1], -1)
            compare(spy.signalArguments[2][0], AppNavigator.DiskMap)
            compare(spy.signalArguments[3][0], AppNavigator.Settings)
            compare(spy.signalArguments[4][0], AppNavigator.Monitor)
            compare(spy.signalArguments[4][1], AppNavigator.Sensors)
        }

        function test_aLanguageChangeKeepsTheViewState() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            const panel = makePanel()
            panel.model.processMetric = "cpu"
            const openedAt = panel.model.openedAt
            const title = findChild(panel, "card_" + AppNavigator.RAM).card.title
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            tryVerify(() => findChild(panel, "card_" + AppNavigator.RAM).card.title !== title)
            compare(panel.model.processMetric, "cpu")
            compare(panel.model.openedAt, openedAt)
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function test_snapshots() {
            inEachLanguage(language => saveSnapshots(makePanel(), "menubar-panel-view-" + language))
        }

        Component {
            id: signalSpy
            SignalSpy {}
        }
    }
}

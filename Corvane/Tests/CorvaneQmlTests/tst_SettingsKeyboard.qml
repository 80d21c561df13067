import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The settings page with the keyboard alone, over the fixture's page models with the pet section:
// Tab (and Shift+Tab) reaches every control in reading order with its ring and scrolled into
// sight, at the smallest window's page size and a large one, with and without the public address
// service, in cloud and local mode; the unavailable public address switch is reached and says
// why; Space and Return work the switches, the pickers' menus (which open on the chosen entry and
// give the focus back) and the segments, whose arrows stay in the picker; snapshots of the rings.
Item {
    id: stage
    width: 640
    height: 500 - 48

    Component {
        id: pageComponent
        SettingsView {
            anchors.fill: parent
        }
    }

    FocusSnapshotCase {
        id: testCase
        name: "SettingsKeyboard"
        // The language picker names each language in itself; the endpoint row's title is the same
        // in every language; the fixture's addresses, version and assistant model.
        shownNames: ["English", "中文", "Endpoint", "support@example.org",
            "corvane.example.org/corvane/", "1.4.0", "gpt-4o-mini"]

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            CVTheme.reduceMotion = true
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(0)
            PetSettingsFixture.release()
            SettingsFixture.release()
            for (const key of ["app.language", "app.appearance", "corvane.menubar.showCPU"])
                TestEnvironment.removeDefault(key)
            CVTheme.reduceMotion = false
            stage.width = 640
            stage.height = 500 - 48
        }

        function makePage(echoHost) {
            page = createTemporaryObject(pageComponent, stage,
                                         {model: SettingsFixture.page(echoHost, true),
                                          petModel: PetSettingsFixture.pets()})
            verify(page)
            waitForRendering(stage)
            return page
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        function named(name) {
            const found = findChild(page, name)
            verify(found, name)
            return found
        }

        // Presses Tab until `item` has focus.
        function tabTo(item) {
            for (let press = 0; press < 80; ++press) {
                keyClick(Qt.Key_Tab)
                if (focused() === item)
                    return item
            }
            fail("Tab never reached " + item.objectName)
        }

        function test_tabReachesEveryControl_data() {
            return [
                {tag: "cloud, no address service, smallest", echoHost: false, mode: "cloud",
                 width: 640, height: 500 - 48},
                {tag: "cloud, address service, smallest", echoHost: true, mode: "cloud",
                 width: 640, height: 500 - 48},
                {tag: "local, large", echoHost: false, mode: "localOnly", width: 1600,
                 height: 1000 - 48}
            ]
        }

        function test_tabReachesEveryControl(data) {
            stage.width = data.width
            stage.height = data.height
            SettingsFixture.storeAssistant(data.mode, "https://api.example.org/v1", "", true)
            makePage(data.echoHost)
            page.model.showMenuBar = true
            if (data.mode !== "cloud")
                page.model.assistant.showLocalAdvanced = true
            waitForRendering(stage)
            compare(AccessibilityAudit.focusProblems(stage), [], "forwards")
            compare(AccessibilityAudit.focusProblems(stage, [], true), [], "backwards")

            const reached = AccessibilityAudit.tabChain(stage).map(stop => stop.item)
            for (const name of ["settings.menubar", "settings.menubar_cpu", "settings.launch_at_login",
                                "settings.public_ip", "settings.enable_ai", "settings.usageGuide",
                                "settings.website"])
                verify(reached.indexOf(named(name)) >= 0, name + " is a Tab stop")
            const fields = data.mode === "cloud" ? ["settings.api_config"]
                                                 : ["settings.local_endpoint.input",
                                                    "settings.local_model_field.input"]
            for (const name of fields)
                verify(reached.indexOf(named(name)) >= 0, name + " is a Tab stop")
            // The walk went to the foot of the page and came back to its head.
            tabTo(named("settings.website"))
            const scroller = named("settings.scroller")
            verify(scroller.contentY > 0 || scroller.contentHeight <= scroller.height)
            tabTo(named("section.settings.general"))
            compare(scroller.contentY, 0, "the head of the page is back in sight")
        }

        function test_theUnavailableAddressSwitchIsReachedAndSaysWhy() {
            makePage(false)
            const toggle = tabTo(named("settings.public_ip"))
            verify(findChild(toggle, "focusRing").visible)
            // qmllint disable type
            compare(AccessibilityAudit.describe(toggle).description,
                    L10n.string("settings.public_ip_unavailable"))
            // qmllint enable type
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(toggle.on, false)
            compare(TestEnvironment.booleanDefault("monitor.publicIPLookupEnabled"), undefined)
            compare(focused(), toggle, "the switch keeps the focus")
        }

        function test_spaceAndReturnWorkTheControls() {
            makePage(true)
            page.model.showMenuBar = true
            waitForRendering(stage)

            const cpu = tabTo(named("settings.menubar_cpu"))
            keyClick(Qt.Key_Space)
            compare(page.model.menuBarShowCPU, true)
            compare(AccessibilityAudit.switchProblems(cpu, true), [])
            keyClick(Qt.Key_Return)
            compare(page.model.menuBarShowCPU, false)
            compare(AccessibilityAudit.switchProblems(cpu, false), [])

            // The appearance menu opens on the chosen entry; Down and Return choose the next one
            // and the focus comes back to the picker. Escape closes without choosing.
            const appearance = named("settings.appearance")
            const button = tabTo(findChild(appearance, "pickerButton"))
            const menu = findChild(appearance, "pickerMenu")
            page.model.appearanceIndex = 1
            keyClick(Qt.Key_Space)
            tryVerify(() => menu.opened)
            compare(menu.currentIndex, 1, "the chosen entry is highlighted")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !menu.visible)
            compare(page.model.appearanceIndex, 2)
            compare(focused(), button, "the picker has the focus again")
            keyClick(Qt.Key_Return)
            tryVerify(() => menu.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            compare(page.model.appearanceIndex, 2)
            compare(focused(), button)

            // The mode segments: the arrows move between them and stop at the ends; Space picks.
            const mode = named("settings.mode")
            const cloud = tabTo(findChild(mode, "segment0"))
            const local = findChild(mode, "segment1")
            keyClick(Qt.Key_Left)
            compare(focused(), cloud, "the first segment keeps the focus")
            keyClick(Qt.Key_Right)
            compare(focused(), local)
            keyClick(Qt.Key_Right)
            compare(focused(), local, "the last segment keeps the focus")
            verify(page.model.assistant.useCloud, "moving picks nothing")
            keyClick(Qt.Key_Space)
            verify(!page.model.assistant.useCloud)
            keyClick(Qt.Key_Left)
            compare(focused(), cloud)
        }

        // Saves settings-focus-<control>-<language>-<appearance>-<size>.png: a switch, a picker and
        // the unavailable address switch far down the page, each scrolled into sight with its ring.
        function test_focusRingSnapshots() {
            makePage(false)
            page.model.showMenuBar = true
            saveFocusSnapshots(stage, "settings-focus-switch", () => named("settings.menubar_cpu"))
            saveFocusSnapshots(stage, "settings-focus-picker",
                               () => findChild(named("settings.language"), "pickerButton"))
            saveFocusSnapshots(stage, "settings-focus-address", () => named("settings.public_ip"))
        }

        // The explanations sheet takes the focus, keeps Tab inside and gives the focus back to
        // the row that opened it when Escape closes it.
        function test_theExplanationsSheetKeepsAndReturnsTheFocus() {
            makePage(true)
            const row = tabTo(named("settings.explanations"))
            keyClick(Qt.Key_Return)
            const popup = named("settings.explanationsPopup")
            tryVerify(() => popup.opened)
            const sheet = AccessibilityAudit.tabChain(popup.contentItem)
            verify(sheet.length >= 1)
            for (const stop of sheet)
                verify(stop.inRoot && stop.focusRing && stop.onScreen, stop.label)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            compare(focused(), row)
        }
    }
}

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// What a screen reader reads on the settings page, with the toolkit's bridge on a private
// accessibility bus as beside a running one, in both languages: every element is named in words of
// the language (never an id) with states that match its role; each switch reads as a check box on
// or off; the pickers name their chosen option, their menus and the segments and pet list mark
// exactly the current choice; the unavailable public address switch says why; the confirmations
// are dialogs named by their titles.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: pageComponent
        SettingsView {
            anchors.fill: parent
        }
    }

    TestCase {
        id: testCase
        name: "SettingsScreenReader"
        when: windowShown

        // The toolkit's bridge to the accessibility bus is on, as beside a running screen reader.
        function initTestCase() {
            verify(AccessibilityAudit.startEvents(), "assistive technology is on")
            AccessibilityAudit.stopEvents()
        }

        // The language picker names each language in itself; the endpoint row's title is the same
        // in every language; the assistant's fixture profile and model.
        readonly property var shownNames: ["English", "中文", "Endpoint", "gpt-4o-mini",
            "http://127.0.0.1:11434/v1", "support@example.org", "corvane.example.org/corvane/",
            "1.4.0"]

        property var page: null

        function init() {
            CVTheme.reduceMotion = true
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(0)
            PetSettingsFixture.release()
            SettingsFixture.release()
            for (const key of ["app.language", "app.appearance", "corvane.menubar.enabled",
                               "corvane.menubar.showCPU"])
                TestEnvironment.removeDefault(key)
            CVTheme.reduceMotion = false
        }

        function makePage(echoHost) {
            page = createTemporaryObject(pageComponent, stage,
                                         {model: SettingsFixture.page(echoHost, true),
                                          petModel: PetSettingsFixture.pets()})
            verify(page)
            waitForRendering(stage)
            return page
        }

        function named(name, within) {
            const found = findChild(within || page, name)
            verify(found, name)
            return found
        }

        function audit(language, state) {
            waitForRendering(stage)
            compare(AccessibilityAudit.problems(stage), [], language + " " + state)
            compare(AccessibilityAudit.treeProblems(stage.Window.contentItem, language, shownNames),
                    [], language + " " + state)
        }

        function test_thePageReadsInTheInterfaceLanguage_data() {
            return [{tag: "en", language: "en"}, {tag: "zh-Hans", language: "zh-Hans"}]
        }

        function test_thePageReadsInTheInterfaceLanguage(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            makePage(false)
            page.model.showMenuBar = true
            audit(data.language, "cloud")
            page.model.assistant.setUseCloudByUser(false)
            page.model.assistant.showLocalAdvanced = true
            audit(data.language, "local")

            page.model.assistant.askDeleteKey()
            const confirm = named("settings.deleteKeyConfirm")
            tryVerify(() => confirm.opened)
            audit(data.language, "confirmation")
            const dialog = AccessibilityAudit.describe(confirm.contentItem)
            compare(dialog.roleName, "Dialog")
            compare(dialog.name, L10n.string("settings.api_delete_key_title"))
            compare(dialog.description, L10n.string("settings.api_delete_key_body"))
        }

        function test_switchesReadOnAndOff() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            makePage(true)
            page.model.showMenuBar = true
            waitForRendering(stage)
            for (const name of ["settings.menubar_cpu", "settings.public_ip",
                                "settings.launch_at_login"]) {
                const toggle = named(name)
                for (let flip = 0; flip < 2; ++flip) {
                    compare(AccessibilityAudit.switchProblems(toggle, toggle.on), [], name)
                    toggle.clicked()
                }
            }
            compare(AccessibilityAudit.describe(named("settings.menubar_cpu")).name,
                    L10n.string("settings.menubar_cpu"))
        }

        function test_theUnavailableAddressSwitchSaysWhy() {
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            makePage(false)
            const toggle = named("settings.public_ip")
            const facts = AccessibilityAudit.describe(toggle)
            // qmllint disable type
            verify(facts.focusable, "a screen reader user can reach it")
            // qmllint enable type
            compare(facts.name, "查询公网 IP 地址")
            compare(facts.description, "此版本没有公网地址服务，因此无法开启查询。")
            compare(AccessibilityAudit.switchProblems(toggle, false), [])
        }

        function test_pickersMarkTheCurrentChoice() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            makePage(true)
            page.model.appearanceIndex = 2
            const appearance = named("settings.appearance")
            compare(AccessibilityAudit.describe(named("pickerButton", appearance)).name,
                    "Appearance: Dark")
            const menu = named("pickerMenu", appearance)
            named("pickerButton", appearance).clicked()
            tryVerify(() => menu.opened)
            const entries = [0, 1, 2].map(index => named("menu_" + index, menu.contentItem))
            compare(AccessibilityAudit.choiceProblems(entries, 2), [])
            compare(AccessibilityAudit.describe(entries[0]).name, "System")
            entries[1].triggered()
            tryVerify(() => !menu.visible)
            compare(page.model.appearanceIndex, 1)
            compare(AccessibilityAudit.describe(named("pickerButton", appearance)).name,
                    "Appearance: Light")
            named("pickerButton", appearance).clicked()
            tryVerify(() => menu.opened)
            compare(AccessibilityAudit.choiceProblems(
                        [0, 1, 2].map(index => named("menu_" + index, menu.contentItem)), 1), [])
            menu.close()

            const mode = named("settings.mode")
            const segments = [named("segment0", mode), named("segment1", mode)]
            compare(AccessibilityAudit.choiceProblems(segments, 0), [])
            segments[1].clicked()
            compare(AccessibilityAudit.choiceProblems(segments, 1), [])

            // The pet list: the built-in pet is the one in use until a pack is chosen.
            PetSettingsFixture.addPack("cat", "Cat")
            const skin = named("petSkinRow.knight")
            tryVerify(() => findChild(page, "petPackRow.cat") !== null)
            const pack = named("petPackSelect", named("petPackRow.cat"))
            compare(AccessibilityAudit.choiceProblems([skin, pack], 0), [])
            pack.clicked()
            tryCompare(page.petModel, "activePackId", "cat")
            compare(AccessibilityAudit.choiceProblems([skin, pack], 1), [])
        }
    }
}

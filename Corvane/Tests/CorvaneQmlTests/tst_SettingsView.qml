import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The settings page over a scripted page model: the menu bar switch and its rows, the section
// buttons with and without reduced motion, the pickers' readings of stored texts, the about
// links, and snapshots in both languages, both appearances and increased contrast, at the
// smallest window's page size and a large one.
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
        name: "SettingsView"
        when: windowShown

        // The language picker names each language in itself; the endpoint row's title is the same
        // in every language; a base address the test types in.
        readonly property var shownNames: ["English", "中文", "Endpoint", "not a url"]

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function dropPage() {
            if (page)
                page.destroy()
            page = null
            // The page goes before its model.
            wait(0)
            SettingsFixture.release()
        }

        function cleanup() {
            dropPage()
            for (const key of ["app.language", "app.appearance", "corvane.menubar.enabled",
                               "corvane.menubar.showCPU", "corvane.menubar.showRAM"])
                TestEnvironment.removeDefault(key)
            CVTheme.reduceMotion = false
            CVTheme.increasedContrast = false
            stage.width = 1100
            stage.height = 720
        }

        function makePage(echoHost, addresses) {
            const model = SettingsFixture.page(echoHost === true, addresses !== false)
            page = createTemporaryObject(pageComponent, stage, {model: model})
            verify(page)
            waitForRendering(page)
            return page
        }

        function named(name) {
            const found = findChild(page, name)
            verify(found, name)
            return found
        }


        function sectionTop(key) {
            const column = named("settings.column")
            return Math.min(column.anchorOf(key).y + column.y,
                            named("settings.scroller").contentHeight - named("settings.scroller").height)
        }

        function test_menuBarSwitchHidesItsRows() {
            makePage()
            const preview = named("menuBarPreviewBox")
            const cpu = named("settings.menubar_cpu")
            verify(preview.visible && cpu.visible)
            mouseClick(named("settings.menubar"))
            compare(SettingsFixture.removals, 1)
            compare(TestEnvironment.booleanDefault("corvane.menubar.enabled"), false)
            verify(!preview.visible, "the preview goes with the item")
            verify(!cpu.visible)
            mouseClick(named("settings.menubar"))
            compare(SettingsFixture.installs, 1)
            compare(TestEnvironment.booleanDefault("corvane.menubar.enabled"), true)
            verify(preview.visible)
        }

        // On a desktop without a tray the switch keeps its state and says why no icon shows, in
        // both languages, clear of the row's title; with a tray it says nothing.
        function test_withoutATrayTheSwitchSaysWhy() {
            makePage()
            verify(!named("settings.menubar_no_tray").visible)
            dropPage()

            SettingsFixture.setTrayAvailable(false)
            makePage()
            const hint = named("settings.menubar_no_tray")
            const toggle = named("settings.menubar")
            verify(hint.visible)
            verify(page.model.showMenuBar, "the switch stays as stored")
            compare(hint.text, "This desktop shows no tray icons, so the icon cannot appear. "
                    + "Open the status panel from the window menu or the command palette "
                    + "(Ctrl+K) instead. On GNOME, the AppIndicator extension adds tray icons.")
            const hintTop = hint.mapToItem(page, 0, 0).y
            verify(hintTop >= toggle.mapToItem(page, 0, toggle.height).y, "under the switch")
            CVTheme.reduceMotion = true
            for (const size of [{name: "min", width: 640, height: 500 - 48},
                                {name: "large", width: 1600, height: 1000 - 48}]) {
                stage.width = size.width
                stage.height = size.height
                for (const language of ["en", "zh-Hans"]) {
                    verify(TestEnvironment.setDefault("app.language", language))
                    page.scrollTo("settings.general")
                    for (const appearance of ["light", "dark"]) {
                        verify(TestEnvironment.setDefault("app.appearance", appearance))
                        waitForRendering(stage)
                        grabImage(stage).save(TestEnvironment.snapshotPath(
                            "settings-no-tray-" + [language, appearance, size.name].join("-")
                            + ".png"))
                        // The row's title, whole, before the hint.
                        const row = hint.parent.parent.parent
                        const title = Array.from(row.children).find(
                            item => item.text === L10n.string("settings.menubar"))
                        verify(title, "the row's title")
                        verify(!title.truncated, language + " " + size.name)
                        verify(hint.width <= 260 && hint.height > 0)
                        verify(hint.mapToItem(row, 0, 0).x >= title.x + title.implicitWidth + 8,
                               language + " " + size.name + ": clear of the title")
                    }
                }
            }
            compare(hint.text, L10n.string("settings.menubar_no_tray"))
            verify(/托盘图标/.test(hint.text), "the Chinese text")
        }

        function test_chipSwitchRenewsThePreview() {
            makePage()
            const image = named("menuBarPreviewImage")
            compare(image.width, 22, "the icon without chips sits in a 22-point box")
            mouseClick(named("settings.menubar_cpu"))
            compare(TestEnvironment.booleanDefault("corvane.menubar.showCPU"), true)
            verify(String(image.source).indexOf("mb-true-false-37--100") >= 0, image.source)
            tryVerify(() => image.width > 22, 2000, "a chip widens the image")
        }

        function test_sectionButtonsScroll() {
            stage.height = 500
            makePage()
            const scroller = named("settings.scroller")
            CVTheme.reduceMotion = true
            mouseClick(named("section.settings.about"))
            compare(scroller.contentY, sectionTop("settings.about"), "reduced motion jumps")
            // The section buttons scroll away with the header.
            scroller.contentY = 0
            mouseClick(named("section.settings.general"))
            compare(scroller.contentY, sectionTop("settings.general"))
            scroller.contentY = 0

            CVTheme.reduceMotion = false
            mouseClick(named("section.settings.scan_permission"))
            verify(scroller.contentY < sectionTop("settings.scan_permission"), "it moves smoothly")
            tryCompare(scroller, "contentY", sectionTop("settings.scan_permission"), 1000)
        }

        function test_pickersReadStoredTexts() {
            verify(TestEnvironment.setDefault("app.appearance", "sepia"))
            makePage()
            compare(named("settings.appearance").current, 0)
            compare(named("settings.language").current, 1)
            verify(TestEnvironment.setDefault("app.appearance", "dark"))
            compare(named("settings.appearance").current, 2)
            verify(TestEnvironment.setDefault("app.language", "system"))
            compare(named("settings.language").current, 0)
            // On an English system nothing chosen, or "system", is the English in use.
            SettingsFixture.setSystemLanguageEnglish(true)
            page.model.changed()
            compare(named("settings.language").current, 1)
            verify(TestEnvironment.removeDefault("app.language"))
            compare(named("settings.language").current, 1)
        }

        // A choice closes the menu; the menu opens under the picker's trailing edge so it stays
        // inside the card, and the picker shows no tooltip over the row above.
        function test_pickerMenus() {
            makePage()
            page.scrollTo("settings.general")
            for (const name of ["settings.appearance", "settings.language"]) {
                const picker = named(name)
                const button = findChild(picker, "pickerButton")
                const menu = findChild(picker, "pickerMenu")
                compare(button.help, "", name)
                mouseClick(button)
                tryVerify(() => menu.opened, 1000, name)
                const right = menu.background.mapToItem(page, menu.background.width, 0).x
                const buttonRight = button.mapToItem(page, button.width, 0).x
                verify(right <= buttonRight + 1, name + ": the menu reaches past the picker")
                waitForRendering(stage)
                grabImage(stage).save(TestEnvironment.snapshotPath(
                    "settings-menu-" + name.split(".")[1] + ".png"))
                mouseClick(findChild(menu.contentItem, "menu_" + (name === "settings.language" ? "0" : "2")))
                tryVerify(() => !menu.visible, 1000, name + ": the menu stays open after a choice")
            }
            compare(named("settings.appearance").current, 2)
            compare(named("settings.language").current, 0)
        }

        // Every segment of the mode control leaves its title an 8-point margin on both sides.
        function test_modeSegmentsFitTheirTitles() {
            for (const language of ["en", "zh-Hans"]) {
                verify(TestEnvironment.setDefault("app.language", language))
                assistantPage()
                const mode = named("settings.mode")
                for (const index of [0, 1]) {
                    const segment = findChild(mode, "segment" + index)
                    const title = findChild(segment, "segmentTitle")
                    verify(title.implicitWidth + 16 <= segment.width + 0.5,
                           language + ": " + title.text + " has no margin")
                }
                dropPage()
            }
        }

        function test_launchHintAndAbout() {
            SettingsFixture.setLoginStatusApproval()
            makePage(false, false)
            const hint = named("settings.launch_hint")
            verify(hint.visible)
            compare(hint.text, L10n.string("settings.launch_needs_approval"))
            compare(named("settings.email").enabled, false)
            compare(named("settings.website").enabled, false)
            compare(named("settings.email").text, "\u2014")
        }

        function test_publicAddressSwitch() {
            CVTheme.reduceMotion = true
            makePage(false)
            page.scrollTo("settings.ai_privacy")
            const toggle = named("settings.public_ip")
            // Unavailable, yet a Tab stop that says why; neither a click nor Space turns it on.
            verify(!toggle.available)
            verify(toggle.activeFocusOnTab && toggle.enabled)
            // qmllint disable type
            compare(AccessibilityAudit.describe(toggle).description,
                    L10n.string("settings.public_ip_unavailable"))
            // qmllint enable type
            verify(named("settings.public_ip_unavailable").visible)
            mouseClick(toggle)
            toggle.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(toggle.on, false)
            compare(TestEnvironment.booleanDefault("monitor.publicIPLookupEnabled"), undefined)
            dropPage()

            makePage(true)
            page.scrollTo("settings.ai_privacy")
            verify(!named("settings.public_ip_unavailable").visible)
            mouseClick(named("settings.public_ip"))
            compare(named("settings.public_ip").on, true)
            compare(TestEnvironment.booleanDefault("monitor.publicIPLookupEnabled"), true)
            TestEnvironment.removeDefault("monitor.publicIPLookupEnabled")
        }

        function assistantPage(echoHost) {
            CVTheme.reduceMotion = true
            makePage(echoHost === true, true)
            page.scrollTo("settings.ai_privacy")
            waitForRendering(page)
            return page.model.assistant
        }

        function test_openingTheAssistantStoresNothing() {
            SettingsFixture.storeAssistant("off", "https://api.example.org/v1", "sk-1", false)
            const assistant = assistantPage()
            verify(assistant)
            compare(SettingsFixture.aiSaves, 0)
            compare(SettingsFixture.aiAnnouncements, 0)
            compare(named("settings.enable_ai").on, false, "a stored off shows the switch off")
            verify(named("settings.api_delete_key").visible)
        }

        function test_assistantSwitchModeAndSave() {
            const assistant = assistantPage()
            mouseClick(named("settings.enable_ai"))
            compare(SettingsFixture.aiSaves, 1, "switching off stores")
            compare(SettingsFixture.aiAnnouncements, 1)
            const hint = named("settings.saved_hint")
            compare(hint.text, L10n.string("settings.saved"))
            compare(hint.color, CVTheme.success)

            const mode = named("settings.mode")
            mouseClick(findChild(mode, "segment1"))
            verify(!assistant.useCloud)
            verify(named("settings.local_model").visible)
            verify(!named("settings.api_config").visible)
            mouseClick(named("settings.local_advanced"))
            const endpoint = named("settings.local_endpoint")
            verify(endpoint.visible)
            // A placeholder must not pass for typed text, in either appearance.
            for (const dark of [false, true]) {
                verify(TestEnvironment.setDefault("app.appearance", dark ? "dark" : "light"))
                const placeholder = named("settings.local_model_field.placeholder")
                verify(placeholder.visible)
                const typed = named("settings.local_model_field").input.color
                verify(placeholder.color.a * placeholder.opacity < typed.a * 0.55,
                       "placeholder " + placeholder.color + " against " + typed)
            }
            endpoint.input.forceActiveFocus()
            endpoint.input.selectAll()
            keyClick(Qt.Key_Delete)
            for (const key of "http://example.org/v1")
                keyClick(key)
            const saves = SettingsFixture.aiSaves
            keyClick(Qt.Key_Return)
            compare(SettingsFixture.aiSaves, saves, "a public local endpoint is refused")
            compare(hint.text, L10n.string("settings.endpoint_public_http_blocked"))
            compare(hint.color, CVTheme.warning)
        }

        function test_privacyConfirmationOnTheSwitch() {
            SettingsFixture.storeAssistant("off", "https://api.example.org/v1", "sk-1", false)
            const assistant = assistantPage()
            mouseClick(named("settings.enable_ai"))
            verify(assistant.showPrivacyConfirm)
            compare(SettingsFixture.aiSaves, 0, "nothing is stored before the answer")
            const dialog = named("settings.privacyConfirm")
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog.contentItem, "dialog.ok"))
            verify(!assistant.showPrivacyConfirm)
            compare(SettingsFixture.aiSaves, 1)
            verify(assistant.aiEnabled)
        }

        // The result line, even a long refusal, appears before Save and Test, which keep their
        // place. Saves settings-result-line-<size>.png.
        function test_resultLineMovesNoButton() {
            for (const size of [{name: "min", width: 640, height: 452},
                                {name: "large", width: 1600, height: 952}]) {
                SettingsFixture.storeAssistant("cloud", "http://api.example.org/v1", "", true)
                stage.width = size.width
                stage.height = size.height
                assistantPage()
                const save = named("settings.save")
                const test = named("settings.test")
                const before = [save.mapToItem(page, 0, 0).x, test.mapToItem(page, 0, 0).x]
                verify(!named("settings.saved_hint").visible)
                mouseClick(save)
                compare(named("settings.saved_hint").text,
                        L10n.string("settings.endpoint_public_http_blocked"))
                waitForRendering(page)
                compare([save.mapToItem(page, 0, 0).x, test.mapToItem(page, 0, 0).x], before,
                        size.name)
                grabImage(stage).save(TestEnvironment.snapshotPath(
                    "settings-result-line-" + size.name + ".png"))
                dropPage()
            }
        }

        function test_deleteKeyAndTest() {
            SettingsFixture.storeAssistant("cloud", "https://api.example.org/v1", "sk-1", true)
            const assistant = assistantPage()
            mouseClick(named("settings.api_delete_key"))
            const dialog = named("settings.deleteKeyConfirm")
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog.contentItem, "dialog.delete"))
            compare(named("settings.saved_hint").text, L10n.string("settings.api_delete_key_done"))
            verify(!named("settings.api_delete_key").visible)

            mouseClick(named("settings.test"))
            tryCompare(assistant, "testing", false)
            compare(assistant.testResult, "Connected. The model replied: ok")
            verify(assistant.testResultIsSuccess)
        }

        function cloudSheet() {
            page.scrollTo("settings.ai_privacy")
            waitForRendering(stage)
            mouseClick(named("settings.api_config"))
            const popup = named("settings.cloudSheet")
            tryVerify(() => popup.opened)
            const sheet = findChild(popup.contentItem, "cloudSheet.add")
            verify(sheet)
            const title = findChild(popup.contentItem, "cloudSheet.title").text
            verify(title !== "")
            compare(AccessibilityAudit.describe(popup.contentItem.parent).name, title)
            return popup
        }

        function inSheet(popup, name) {
            const found = findChild(popup.contentItem, name)
            verify(found, name)
            return found
        }

        function typeInto(field, text) {
            field.input.forceActiveFocus()
            field.input.selectAll()
            keyClick(Qt.Key_Delete)
            for (const key of text)
                keyClick(key)
        }

        function test_cloudSheetReturnStoresTheEditor() {
            SettingsFixture.storeAssistant("cloud", "", "", false)
            const assistant = assistantPage()
            failOnWarning(/Binding loop/)
            const popup = cloudSheet()
            mouseClick(inSheet(popup, "cloudSheet.done"))
            compare(inSheet(popup, "cloudSheet.endpointHint").text,
                    L10n.string("settings.endpoint_missing"), "an empty base is refused")
            verify(assistant.cloudSheet !== null)

            mouseClick(inSheet(popup, "cloudSheet.edit0"))
            typeInto(inSheet(popup, "cloudSheet.baseURL"), "https://api.example.org/v1")
            const key = inSheet(popup, "cloudSheet.apiKey")
            typeInto(key, "sk-typed")
            compare(key.input.echoMode, TextInput.Password, "the key is masked")
            keyClick(Qt.Key_Return)
            verify(!assistant.cloudSheet.editing, "Return in the editor stores it")
            verify(assistant.cloudSheet !== null, "and keeps the sheet open")

            keyClick(Qt.Key_Return)
            verify(assistant.cloudSheet.showPrivacy, "Done asks before a key leaves")
            const confirm = named("cloudSheet.privacyConfirm")
            tryVerify(() => confirm.opened)
            mouseClick(findChild(confirm.contentItem, "dialog.ok"))
            tryVerify(() => assistant.cloudSheet === null)
            compare(named("settings.saved_hint").text, L10n.string("settings.saved"))
            verify(named("settings.api_delete_key").visible, "the key is stored")
        }

        // While a profile is edited only the editor's buttons show, so no Cancel there drops
        // what Store put in the list; a refused address is said once and cannot be stored.
        function test_cloudSheetEditorHasOneSetOfButtons() {
            SettingsFixture.storeAssistant("cloud", "https://api.example.org/v1", "sk-1", true)
            const assistant = assistantPage()
            failOnWarning(/Binding loop/)
            const popup = cloudSheet()
            const title = inSheet(popup, "cloudSheet.title")
            compare(title.text, L10n.string("settings.api_sheet_title"))
            mouseClick(inSheet(popup, "cloudSheet.edit0"))
            verify(!inSheet(popup, "cloudSheet.cancel").visible, "the header's Cancel is gone")
            verify(!inSheet(popup, "cloudSheet.done").visible)
            compare(title.text, L10n.format("settings.api_edit_title",
                                            [L10n.string("settings.api_default_name")]))

            const store = inSheet(popup, "cloudSheet.store")
            const storeY = store.mapToItem(null, 0, 0).y
            typeInto(inSheet(popup, "cloudSheet.baseURL"), "not a url")
            compare(inSheet(popup, "cloudSheet.liveHint").text,
                    L10n.string("settings.endpoint_invalid"))
            verify(!store.enabled, "a refused address cannot be stored")
            keyClick(Qt.Key_Return)
            verify(assistant.cloudSheet.editing)
            verify(!inSheet(popup, "cloudSheet.endpointHint").visible, "the message shows once")
            compare(store.mapToItem(null, 0, 0).y, storeY, "the buttons stay in place")

            typeInto(inSheet(popup, "cloudSheet.baseURL"), "https://api.example.net/v1")
            mouseClick(store)
            verify(!assistant.cloudSheet.editing)
            compare(title.text, L10n.string("settings.api_sheet_title"))
            verify(inSheet(popup, "cloudSheet.done").visible)
            mouseClick(inSheet(popup, "cloudSheet.done"))
            tryVerify(() => assistant.cloudSheet === null)
            verify(assistant.activeCloudSummary.length > 0)
            compare(SettingsFixture.aiSaves, 1, "Done stores what Store put in the list")
        }

        function test_cloudSheetDeleteAsksFirst() {
            SettingsFixture.storeAssistant("cloud", "https://api.example.org/v1", "sk-1", true)
            const assistant = assistantPage()
            const popup = cloudSheet()
            mouseClick(inSheet(popup, "cloudSheet.add"))
            typeInto(inSheet(popup, "cloudSheet.baseURL"), "https://api.example.net/v1")
            mouseClick(inSheet(popup, "cloudSheet.store"))
            compare(assistant.cloudSheet.rows.length, 2)
            mouseClick(inSheet(popup, "cloudSheet.delete"))
            const confirm = named("cloudSheet.deleteConfirm")
            tryVerify(() => confirm.opened)
            compare(findChild(confirm.contentItem, "dialogTitle").text,
                    L10n.format("settings.api_delete_title",
                                [L10n.format("settings.api_config_n", [2])]))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !confirm.opened)
            compare(assistant.cloudSheet.rows.length, 2, "Escape keeps the profile")
            mouseClick(inSheet(popup, "cloudSheet.delete"))
            tryVerify(() => confirm.opened)
            mouseClick(findChild(confirm.contentItem, "dialog.delete"))
            compare(assistant.cloudSheet.rows.length, 1)
            mouseClick(inSheet(popup, "cloudSheet.cancel"))
            tryVerify(() => assistant.cloudSheet === null)
        }

        // The local model sheet opens and closes without a binding loop, although opening it
        // asks the manager for its list at once.
        function test_localSheetOpensCleanly() {
            SettingsFixture.storeAssistant("localOnly", "https://api.example.org/v1", "", true)
            const assistant = assistantPage()
            failOnWarning(/Binding loop/)
            mouseClick(named("settings.local_model"))
            const popup = named("settings.localModelsSheet")
            tryVerify(() => popup.opened)
            tryVerify(() => !assistant.localPicker.isRefreshing, 5000)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            verify(!assistant.showLocalModels)
            assistant.openLocalModels()
            tryVerify(() => popup.opened)
            assistant.closeLocalModels()
            tryVerify(() => !popup.visible)
        }

        // Saves settings-assistant-<mode>-<language>[-<size>]-<appearance>.png,
        // settings-cloudsheet-<pane>-<language>-<size>-<appearance>.png and
        // settings-localsheet-<language>-<size>-<appearance>.png.
        function test_assistantSnapshots() {
            SettingsFixture.storeAssistant("cloud", "https://api.example.org/v1", "sk-1", true)
            const assistant = assistantPage(true)
            stage.width = 1100
            stage.height = 900
            const appearances = ["light", "dark", "contrast"]
            const sizes = [{name: "min", width: 640, height: 452},
                           {name: "large", width: 1100, height: 900}]
            const shoot = (label, item) => {
                for (const appearance of appearances) {
                    CVTheme.increasedContrast = appearance === "contrast"
                    verify(TestEnvironment.setDefault("app.appearance",
                                                      appearance === "dark" ? "dark" : "light"))
                    waitForRendering(stage)
                    grabImage(item).save(TestEnvironment.snapshotPath(
                        "settings-" + label + "-" + appearance + ".png"))
                    compare(TestEnvironment.languageProblems(
                                item, TestEnvironment.interfaceLanguage(), shownNames), [],
                            label + "-" + appearance + ": texts not in the interface language")
                }
            }
            for (const language of ["en", "zh-Hans"]) {
                verify(TestEnvironment.setDefault("app.language", language))
                if (!assistant.useCloud)
                    mouseClick(findChild(named("settings.mode"), "segment0"))
                for (const size of sizes) {
                    stage.width = size.width
                    stage.height = size.height
                    page.scrollTo("settings.ai_privacy")
                    shoot("assistant-cloud-" + language + "-" + size.name, stage)
                }
                for (const size of sizes) {
                    stage.width = size.width
                    stage.height = size.height
                    // The click that opens it is covered above.
                    assistant.openCloudSheet()
                    const popup = named("settings.cloudSheet")
                    tryVerify(() => popup.opened)
                    const suffix = language + "-" + size.name
                    shoot("cloudsheet-list-" + suffix, stage)
                    mouseClick(inSheet(popup, "cloudSheet.add"))
                    typeInto(inSheet(popup, "cloudSheet.baseURL"), "http://192.168.1.20:8080/v1")
                    shoot("cloudsheet-editor-" + suffix, stage)
                    typeInto(inSheet(popup, "cloudSheet.baseURL"), "not a url")
                    shoot("cloudsheet-refused-" + suffix, stage)
                    mouseClick(inSheet(popup, "cloudSheet.editCancel"))
                    mouseClick(inSheet(popup, "cloudSheet.cancel"))
                    tryVerify(() => assistant.cloudSheet === null)
                }

                mouseClick(findChild(named("settings.mode"), "segment1"))
                if (!assistant.showLocalAdvanced)
                    mouseClick(named("settings.local_advanced"))
                page.scrollTo("settings.ai_privacy")
                shoot("assistant-local-" + language, stage)
                for (const size of sizes) {
                    stage.width = size.width
                    stage.height = size.height
                    assistant.openLocalModels()
                    const localPopup = named("settings.localModelsSheet")
                    tryVerify(() => localPopup.opened)
                    // Nothing answers on the default endpoint here: the sheet says so.
                    tryVerify(() => assistant.localPicker.serviceMissing, 5000)
                    shoot("localsheet-" + language + "-" + size.name, stage)
                    assistant.closeLocalModels()
                    tryVerify(() => !localPopup.visible)
                }
            }
        }

        // Saves settings-<place>-<language>-<appearance>-<size>.png; the page's texts are in its
        // language but the language picker's own names, and the dark page is not the light one.
        function test_snapshots() {
            makePage(true, true)
            page.model.menuBarShowCPU = true
            page.model.menuBarShowRAM = true
            const scroller = named("settings.scroller")
            const sizes = [{name: "min", width: 640, height: 500 - 48},
                           {name: "large", width: 1600, height: 1000 - 48}]
            CVTheme.reduceMotion = true
            for (const size of sizes) {
                stage.width = size.width
                stage.height = size.height
                for (const language of ["en", "zh-Hans"]) {
                    verify(TestEnvironment.setDefault("app.language", language))
                    for (const place of ["settings.top", "settings.general", "settings.about"]) {
                        if (place === "settings.top")
                            scroller.contentY = 0
                        else
                            page.scrollTo(place)
                        const sampled = []
                        for (const appearance of ["light", "dark", "contrast"]) {
                            CVTheme.increasedContrast = appearance === "contrast"
                            verify(TestEnvironment.setDefault("app.appearance",
                                                              appearance === "dark" ? "dark" : "light"))
                            waitForRendering(stage)
                            const label = [place.split(".")[1], language, appearance, size.name]
                                .join("-")
                            const image = grabImage(stage)
                            image.save(TestEnvironment.snapshotPath("settings-" + label + ".png"))
                            compare(TestEnvironment.languageProblems(stage, language, shownNames),
                                    [], label + ": texts not in the interface language")
                            sampled.push(String(image.pixel(4, 4)))
                        }
                        verify(sampled[0] !== sampled[1], "the dark page looks like the light one")
                    }
                }
            }
        }
    }
}

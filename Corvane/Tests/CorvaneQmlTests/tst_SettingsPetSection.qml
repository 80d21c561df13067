import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The settings page's pet section over the application's pack store in the test's data folder,
// and the page's explanations sheet: marking and switching, lines between rows, the idle frame,
// a cancelled panel, a cancel while an import waits, a failure's colour, removal with its
// question, the language change, and snapshots of the section and the sheet in both languages,
// both appearances and increased contrast.
Item {
    id: stage
    width: 820
    height: 600

    Component {
        id: sectionComponent
        Item {
            id: holderRoot
            required property PetSettingsModel pets
            property alias section: section
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                color: CVTheme.content
            }
            SettingsPetSection {
                id: section
                x: 24
                y: 16
                width: parent.width - 48
                model: holderRoot.pets
            }
        }
    }

    Component {
        id: pageComponent
        SettingsView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "SettingsPetSection"
        // The fixture's pet packs.
        readonly property var shownNames: ["Ant", "Fox"]
        when: windowShown

        property var holder: null
        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function cleanup() {
            if (holder)
                holder.destroy()
            holder = null
            if (page)
                page.destroy()
            page = null
            wait(0)
            PetSettingsFixture.release()
            SettingsFixture.release()
            for (const key of ["app.language", "app.appearance"])
                TestEnvironment.removeDefault(key)
            CVTheme.increasedContrast = false
            CVTheme.reduceMotion = false
            stage.width = 820
            stage.height = 600
        }

        function makeSection() {
            holder = createTemporaryObject(sectionComponent, stage,
                                           {pets: PetSettingsFixture.pets()})
            verify(holder)
            waitForRendering(holder)
            return holder.section
        }

        function makePage() {
            page = createTemporaryObject(pageComponent, stage,
                                         {model: SettingsFixture.page(true, true),
                                          petModel: PetSettingsFixture.pets()})
            verify(page)
            waitForRendering(page)
            return page
        }

        function named(root, name) {
            const found = findChild(root, name)
            verify(found, name)
            return found
        }

        function lineShown(row) {
            return named(row, "petRowLine").visible
        }

        function test_noPacksShowsTheBuiltInPetAloneAndMarked() {
            const section = makeSection()
            const knight = named(section, "petSkinRow.knight")
            verify(named(knight, "petSkinMark").visible)
            verify(!lineShown(knight), "the only row has no line")
            verify(!named(section, "petPackHint").visible)
        }

        function test_selectingMarksOneRowAndLeavesTheSkin() {
            PetSettingsFixture.addPack("ant", "Ant")
            PetSettingsFixture.addPack("fox", "Fox")
            const section = makeSection()
            const knight = named(section, "petSkinRow.knight")
            const ant = named(section, "petPackRow.ant")
            const fox = named(section, "petPackRow.fox")
            verify(lineShown(knight) && lineShown(ant) && !lineShown(fox))

            mouseClick(named(fox, "petPackSelect"))
            compare(PetPackStore.activePackId, "fox")
            verify(named(fox, "petPackMark").visible)
            verify(!named(knight, "petSkinMark").visible)
            verify(!named(ant, "petPackMark").visible)

            mouseClick(knight)
            compare(PetPackStore.activePackId, "", "the built-in pet leaves the pack")
            verify(named(knight, "petSkinMark").visible)
            verify(!named(fox, "petPackMark").visible)
        }

        // A preview scrolled out of sight would redraw the whole window 30 times a second.
        function test_theBuiltInPreviewAnimatesOnlyInSight() {
            const page = makePage()
            const scroller = named(page, "settings.scroller")
            const preview = named(page, "petSkinPreview")
            verify(!preview.live, "the pet section starts below the fold")
            scroller.contentY = scroller.contentHeight - scroller.height
            tryVerify(() => preview.live)
            scroller.contentY = 0
            tryVerify(() => !preview.live)
        }

        function test_aPackPreviewsItsIdleFrame() {
            PetSettingsFixture.addPack("fox", "Fox")
            const section = makeSection()
            const frame = named(section, "petPackFrame")
            tryCompare(frame, "status", Image.Ready)
            verify(String(frame.source).endsWith("/fox/2"), frame.source)
            verify(frame.visible)
            verify(!named(section, "petPackNoFrame").visible)
        }

        function test_aCancelledPanelChangesNothing() {
            const section = makeSection()
            const button = named(section, "settings.import_pet")
            mouseClick(button)
            compare(PetSettingsFixture.panels, 1)
            compare(button.title, L10n.string("settings.import_pet"))
            verify(!named(section, "petPackHint").visible)
        }

        function test_cancelWhileAnImportWaits() {
            const section = makeSection()
            const button = named(section, "settings.import_pet")
            const hint = named(section, "petPackHint")
            PetSettingsFixture.choose(PetSettingsFixture.notAnArchive())
            PetSettingsFixture.holdWorkers()
            mouseClick(button)
            compare(button.title, L10n.string("common.cancel"))
            compare(button.symbol, "xmark")
            compare(hint.text, L10n.string("settings.pet_importing"))
            mouseClick(button)
            compare(PetSettingsFixture.panels, 1, "the cancel button asks for no archive")
            PetSettingsFixture.releaseWorkers()
            tryCompare(hint, "text", L10n.string("settings.pet_import_cancelled"), 5000)
            compare(button.title, L10n.string("settings.import_pet"))
            compare(button.symbol, "square.and.arrow.down")
            verify(Qt.colorEqual(hint.color, CVTheme.accent))
            compare(PetPackStore.packs.length, 0)
        }

        function test_aFailedImportShowsInTheDangerColour() {
            const section = makeSection()
            const hint = named(section, "petPackHint")
            PetSettingsFixture.choose(PetSettingsFixture.notAnArchive())
            mouseClick(named(section, "settings.import_pet"))
            tryVerify(() => hint.text.startsWith(L10n.string("settings.pet_fail_prefix")), 5000,
                      hint.text)
            verify(Qt.colorEqual(hint.color, CVTheme.danger))
        }

        function test_removalAsksFirst() {
            PetSettingsFixture.addPack("fox", "Fox")
            const section = makeSection()
            mouseClick(named(section, "petPackDelete"))
            const question = named(section, "petRemovalConfirmation")
            tryCompare(question, "opened", true)
            compare(question.message, L10n.string("settings.pet_remove_title").replace("%@", "Fox"))
            mouseClick(named(question.contentItem, "quitCancel"))
            tryCompare(question, "visible", false)
            compare(PetPackStore.packs.length, 1)

            mouseClick(named(section, "petPackDelete"))
            tryCompare(question, "opened", true)
            mouseClick(named(question.contentItem, "quitConfirm"))
            tryVerify(() => PetPackStore.packs.length === 0)
            compare(named(section, "petPackHint").text,
                    L10n.string("settings.pet_removed").replace("%@", "Fox"))
        }

        function test_theLanguageChangeEmptiesTheStatusLine() {
            makePage()
            CVTheme.reduceMotion = true
            page.scrollTo("settings.pet")
            const hint = named(page, "petPackHint")
            PetSettingsFixture.choose(PetSettingsFixture.notAnArchive())
            mouseClick(named(page, "settings.import_pet"))
            tryVerify(() => hint.text !== "" && hint.text !== L10n.string("settings.pet_importing"))
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            compare(hint.text, "")
            verify(!hint.visible)
        }

        function test_explanationsSheet() {
            stage.width = 1100
            stage.height = 720
            makePage()
            CVTheme.reduceMotion = true
            page.scrollTo("settings.pet")
            const popup = named(page, "settings.explanationsPopup")
            mouseClick(named(page, "settings.explanations"))
            tryCompare(popup, "opened", true)
            compare(popup.width, 520)
            compare(popup.height, 520)
            const sheet = named(page, "settings.explanationsSheet")
            compare(named(sheet, "explanationBody.settings.scan_permission").text,
                    L10n.string("settings.fda_body") + "\n\n" + L10n.string("settings.coverage_body"))
            compare(named(sheet, "explanationBody.settings.ai_privacy").text,
                    L10n.string("settings.ai_privacy_body") + "\n\n" + L10n.string("settings.local_hint"))
            compare(named(sheet, "explanationBody.settings.ai_privacy").selectByMouse, true)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "visible", false)
            compare(page.showExplanations, false)

            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            mouseClick(named(page, "settings.explanations"))
            tryCompare(popup, "opened", true)
            compare(named(sheet, "explanationTitle.settings.ai_privacy").text, "助手与隐私")
            verify(/[\u4e00-\u9fff]/.test(named(sheet, "explanationBody.settings.scan_permission").text))
            mouseClick(named(sheet, "settings.explanations_done"))
            tryCompare(popup, "visible", false)

            // A small window: never below 480 × 420.
            stage.width = 400
            stage.height = 380
            page.showExplanations = true
            tryCompare(popup, "opened", true)
            compare(popup.width, 480)
            compare(popup.height, 420)
            const scroller = named(sheet, "explanationsScroller")
            verify(scroller.contentHeight > scroller.height, "long texts scroll under the header")
            keyClick(Qt.Key_Escape)
            tryCompare(page, "showExplanations", false)
        }

        // Saves settings-pet-<language>-<appearance>-<size>.png and
        // settings-explanations-<language>-<appearance>-<size>.png.
        function test_snapshots() {
            PetSettingsFixture.addPack("ant", "Ant")
            PetSettingsFixture.addPack("fox", "Fox")
            PetPackStore.selectPack("fox")
            const section = makeSection()
            PetSettingsFixture.choose(PetSettingsFixture.notAnArchive())
            const hint = named(section, "petPackHint")
            for (const size of [{name: "min", width: 640}, {name: "large", width: 868}]) {
                stage.width = size.width
                for (const language of ["en", "zh-Hans"]) {
                    verify(TestEnvironment.setDefault("app.language", language))
                    // A status line in this language.
                    mouseClick(named(section, "settings.import_pet"))
                    tryVerify(() => hint.text.startsWith(L10n.string("settings.pet_fail_prefix")),
                              5000)
                    tryCompare(named(named(section, "petPackRow.fox"), "petPackFrame"), "status",
                               Image.Ready)
                    stage.height = section.height + 32
                    for (const appearance of ["light", "dark", "contrast"]) {
                        CVTheme.increasedContrast = appearance === "contrast"
                        verify(TestEnvironment.setDefault("app.appearance",
                                                          appearance === "dark" ? "dark" : "light"))
                        waitForRendering(stage)
                        const image = grabImage(holder)
                        image.save(TestEnvironment.snapshotPath(
                                       ["settings-pet", language, appearance, size.name].join("-")
                                       + ".png"))
                        compare(TestEnvironment.languageProblems(holder, language, shownNames), [],
                                "settings-pet-" + language + ": texts not in the interface language")
                    }
                }
            }
            holder.destroy()
            holder = null
            wait(0)

            makePage()
            const popup = named(page, "settings.explanationsPopup")
            const sheet = named(page, "settings.explanationsSheet")
            for (const size of [{name: "min", width: 640, height: 500 - 48},
                                {name: "large", width: 1100, height: 720}]) {
                stage.width = size.width
                stage.height = size.height
                for (const language of ["en", "zh-Hans"]) {
                    verify(TestEnvironment.setDefault("app.language", language))
                    page.showExplanations = true
                    tryCompare(popup, "opened", true)
                    for (const appearance of ["light", "dark", "contrast"]) {
                        CVTheme.increasedContrast = appearance === "contrast"
                        verify(TestEnvironment.setDefault("app.appearance",
                                                          appearance === "dark" ? "dark" : "light"))
                        waitForRendering(sheet)
                        grabImage(stage).save(TestEnvironment.snapshotPath(
                            ["settings-explanations", language, appearance, size.name].join("-")
                            + ".png"))
                        compare(TestEnvironment.languageProblems(sheet, language, shownNames), [],
                                "settings-explanations-" + language
                                + ": texts not in the interface language")
                    }
                    page.showExplanations = false
                    tryCompare(popup, "visible", false)
                }
            }
        }
    }
}

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The uninstall sheets and the helper panel over scripted services: every phase of the
// application sheet with its keyboard, the tool sheet's options, run and outcome, the panel in
// each state, and snapshots of each in both languages and appearances, at the smallest window's
// page size and a large one.
Item {
    id: stage
    width: 1100
    height: 720

    // The page behind a sheet, dimmed as a modal popup dims it.
    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: CVTheme.content
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.3)
        }
    }

    Component {
        id: appSheetComponent
        UninstallSheet {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, stage.width - 16)
            height: Math.min(implicitHeight, stage.height - 16)
        }
    }
    Component {
        id: toolSheetComponent
        CliUninstallSheet {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, stage.width - 16)
            height: Math.min(implicitHeight, stage.height - 16)
        }
    }
    Component {
        id: panelComponent
        Rectangle {
            property alias panel: panel
            anchors.centerIn: parent
            width: Math.min(480, stage.width - 16)
            height: panel.implicitHeight
            radius: 10
            color: CVTheme.surfaceInset
            UninstallHelperSettings {
                id: panel
                width: parent.width
            }
        }
    }

    TestCase {
        name: "UninstallSheets"
        when: windowShown

        property var sheet: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function cleanup() {
            if (sheet)
                sheet.destroy()
            sheet = null
            UninstallSheetFixture.reset()
            TestEnvironment.removeDefault("app.language")
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 1100
            stage.height = 720
        }

        function named(name) {
            const found = findChild(sheet, name)
            verify(found, name)
            return found
        }

        function shownTexts(item, found) {
            if (!item || !item.visible)
                return found
            if (item.text !== undefined && typeof item.text === "string" && item.text !== ""
                    && item.font !== undefined)
                found.push(item.text)
            for (let index = 0; index < item.children.length; ++index)
                shownTexts(item.children[index], found)
            return found
        }

        // Saves uninstall-<name>-<language>-<appearance>-<size>.png; the English sheet shows no
        // Chinese, and the dark sheet is not the light one.
        function snapshots(name, sizes) {
            if (sizes === undefined)
                sizes = [{name: "min", width: 640, height: 500 - 48},
                         {name: "large", width: 1600, height: 1000 - 48}]
            for (const size of sizes) {
                stage.width = size.width
                stage.height = size.height
                for (const language of ["en", "zh-Hans"]) {
                    verify(TestEnvironment.setDefault("app.language", language))
                    const sampled = []
                    for (const appearance of ["light", "dark"]) {
                        verify(TestEnvironment.setDefault("app.appearance", appearance))
                        waitForRendering(stage)
                        const label = [name, language, appearance, size.name].join("-")
                        const image = grabImage(stage)
                        image.save(TestEnvironment.snapshotPath("uninstall-" + label + ".png"))
                        if (language === "en") {
                            const chinese = shownTexts(sheet, []).filter(
                                text => /[\u3400-\u9fff]/.test(text))
                            compare(chinese, [], label + ": Chinese in the English sheet")
                        }
                        sampled.push(String(image.pixel(sheet.x + 40, sheet.y + 100)))
                    }
                    verify(sampled[0] !== sampled[1], name + ": the dark sheet looks like the light one")
                }
            }
            verify(TestEnvironment.setDefault("app.language", "en"))
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 1100
            stage.height = 720
        }

        function makeAppSheet(kind, hold) {
            const model = UninstallSheetFixture.appSheet(kind, hold === true)
            sheet = createTemporaryObject(appSheetComponent, stage, {model: model})
            verify(sheet)
            sheet.forceActiveFocus()
            return sheet
        }

        function test_applicationSheetWalk() {
            makeAppSheet("trashable", true)
            compare(sheet.model.phase, UninstallSheetModel.Loading)
            verify(named("loadingView").visible)
            snapshots("app-loading")
            UninstallSheetFixture.releaseSearch()
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            compare(sheet.model.rows.length, 5)
            verify(named("sizeBanner").visible)
            verify(named("summaryGroupNote").visible)
            verify(!named("helperPanel").visible)
            const group = named("uninstall.item.group")
            verify(!group.enabled)
            verify(!group.isOn)
            snapshots("app-preview")
            sheet.forceActiveFocus()

            // Keep user data deselects the support and preference rows.
            mouseClick(named("uninstall.keepUserData"))
            verify(sheet.model.keepUserData)
            verify(!named("uninstall.item.support").isOn)
            verify(!named("uninstall.item.prefs").isOn)
            verify(named("uninstall.selectAll").enabled)
            mouseClick(named("uninstall.selectAll"))
            verify(!sheet.model.keepUserData)
            verify(!named("uninstall.selectAll").enabled)
            mouseClick(named("uninstall.deselectAll"))
            compare(sheet.model.selectedCount, 0)
            verify(!named("uninstall.primary").enabled)
            keyClick(Qt.Key_Return)
            verify(!sheet.model.confirm, "Return does nothing with nothing selected")
            mouseClick(named("uninstall.item.cache"))
            compare(sheet.model.selectedCount, 1)
            compare(sheet.model.summaryTitle, "Selected app data only")

            // Return asks; the run goes on; the application is running and is force-quit.
            sheet.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(sheet.model.confirm)
            verify(named("confirmDialog").visible)
            snapshots("app-confirm")
            mouseClick(findChild(named("confirmDialog"), "dialogAction"))
            compare(sheet.model.phase, UninstallSheetModel.Working)
            verify(!named("uninstall.close").enabled)
            keyClick(Qt.Key_Escape)
            compare(UninstallSheetFixture.closedCount, 0, "Escape while working does nothing")
            snapshots("app-working")
            sheet.forceActiveFocus()
            UninstallSheetFixture.answerRun("running")
            tryVerify(() => sheet.model.confirmForceQuit)
            snapshots("app-force-quit")
            mouseClick(findChild(named("forceQuitDialog"), "dialogAction"))
            UninstallSheetFixture.answerRun("partial")
            tryCompare(sheet.model, "phase", UninstallSheetModel.Done)
            compare(sheet.model.outcome, UninstallSheetModel.Partial)
            verify(named("errorList").visible)
            verify(named("uninstall.showMain").visible)
            snapshots("app-done-partial")
            // In the smallest window the outcome scrolls below the header instead of covering it.
            stage.width = 640
            stage.height = 500 - 48
            waitForRendering(stage)
            const scroller = named("doneScroller")
            verify(named("outcomeSymbol").mapToItem(named("doneView"), 0, 0).y >= 0)
            const openTrash = named("uninstall.openTrash")
            verify(openTrash.mapToItem(scroller.contentItem, 0, 0).y + openTrash.height
                   <= scroller.contentHeight)
            stage.width = 1100
            sheet.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(UninstallSheetFixture.closedCount, 1)
            verify(UninstallSheetFixture.closedWithResult)
        }

        function test_applicationSheetComplete() {
            makeAppSheet("trashable")
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            sheet.model.requestConfirm()
            sheet.model.confirmMove()
            UninstallSheetFixture.answerRun("moved")
            tryCompare(sheet.model, "phase", UninstallSheetModel.Done)
            compare(sheet.model.outcome, UninstallSheetModel.Complete)
            verify(!named("uninstall.showMain").visible)
            snapshots("app-done-complete")
            sheet.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(UninstallSheetFixture.closedCount, 1)
            verify(UninstallSheetFixture.closedWithResult)
        }

        function test_systemApplicationAndFailedRun() {
            makeAppSheet("system", true)
            verify(named("systemLoadingNote").visible)
            UninstallSheetFixture.releaseSearch()
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            compare(sheet.model.rows.length, 4, "the bundle row is dropped")
            verify(named("systemNote").visible)
            compare(named("uninstall.primary").title, L10n.string("uninstall.verb_residual"))
            snapshots("app-system-preview")
            sheet.model.requestConfirm()
            sheet.model.confirmMove()
            UninstallSheetFixture.answerRun("nothing")
            tryCompare(sheet.model, "phase", UninstallSheetModel.Done)
            compare(sheet.model.outcome, UninstallSheetModel.Failed)
            snapshots("app-done-failed")
            sheet.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(UninstallSheetFixture.closedCount, 1)
        }

        // A Debian package: the sheet names the package manager's route and every package the
        // simulation takes; without PackageKit it offers the command and runs nothing.
        function test_packageRoutes() {
            const sizes = [{name: "640", width: 640, height: 500 - 48},
                           {name: "960", width: 960, height: 720 - 48}]
            makeAppSheet("package", false)
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            compare(named("uninstall.routeTitle").text,
                    "Removed with the package manager: package firefox-esr")
            verify(named("uninstall.routeDetail").text.indexOf("firefox-esr-l10n-zh-cn") >= 0)
            verify(!named("uninstall.routeCommand").visible)
            compare(sheet.model.rows.length, 3)
            compare(named("uninstall.primary").title, L10n.string("uninstall.remove_managed"))
            snapshots("linux-package-preview", sizes)
            sheet.destroy()

            makeAppSheet("packagekit-missing", false)
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            compare(named("uninstall.routeCommand").text, "sudo apt remove firefox-esr")
            verify(named("uninstall.copyCommand").visible)
            compare(sheet.model.rows.length, 2, "the package itself is not offered")
            compare(named("uninstall.primary").title, L10n.string("uninstall.verb_residual"))
            // In the smallest window the upper part scrolls with the rows instead of hiding them
            // under the footer: scrolled to its end, the list shows its last row.
            stage.width = 640
            stage.height = 500 - 48
            waitForRendering(stage)
            const list = named("residualList")
            list.contentY = Math.max(0, list.contentHeight - list.height)
            const last = named("uninstall.item." + sheet.model.rows[1].id)
            const bottom = last.mapToItem(list, 0, last.height).y
            verify(list.height > 0 && bottom <= list.height + 1,
                   "the last row ends at " + bottom + " in a list " + list.height + " high")
            list.contentY = 0
            snapshots("linux-packagekit-missing", sizes)
        }

        function test_anotherUsersBundleShowsTheHelperPanel() {
            makeAppSheet("foreign")
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            verify(named("helperPanel").visible)
            snapshots("app-helper")
            UninstallSheetFixture.setHelperState(3)
            mouseClick(named("helperEnable"))
            tryVerify(() => !sheet.model.showsHelperPanel)
            // Escape before a run closes without a result.
            sheet.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(UninstallSheetFixture.closedCount, 1)
            verify(!UninstallSheetFixture.closedWithResult)
        }

        function makeToolSheet(kind) {
            const model = UninstallSheetFixture.toolSheet(kind)
            sheet = createTemporaryObject(toolSheetComponent, stage, {model: model})
            verify(sheet)
            sheet.forceActiveFocus()
            return sheet
        }

        // Each phase offers one way out: Cancel beside Uninstall, Close while the removal runs
        // (it goes on unseen), Done with the outcome.
        function exits() {
            return ["cliUninstall.close", "cliUninstall.cancel", "cliUninstall.done"]
                .filter(name => named(name).visible)
        }

        function test_toolSheetWalk() {
            makeToolSheet("npm")
            verify(sheet.model.stopAgents)
            verify(sheet.model.uninstallProgram)
            compare(named("cliCommandPreview").text, "npm uninstall -g typescript")
            compare(named("cliUninstall.program").title, "Uninstall with npm")
            verify(!named("cliBanner").visible)
            verify(named("cliUninstall.selectAll").enabled)
            compare(exits(), ["cliUninstall.cancel"])
            snapshots("tool-preview")
            mouseClick(named("cliUninstall.selectAll"))
            verify(!named("cliUninstall.selectAll").enabled)
            sheet.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(sheet.model.confirm)
            snapshots("tool-confirm")
            mouseClick(findChild(named("cliConfirmDialog"), "dialogAction"))
            compare(sheet.model.phase, CliUninstallSheetModel.Working)
            compare(exits(), ["cliUninstall.close"])
            snapshots("tool-working")
            UninstallSheetFixture.answerToolRun("partial")
            tryCompare(sheet.model, "phase", CliUninstallSheetModel.Done)
            compare(sheet.model.outcome, CliUninstallSheetModel.Partial)
            compare(exits(), ["cliUninstall.done"])
            snapshots("tool-done-partial")
            sheet.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(UninstallSheetFixture.closedCount, 1)
            verify(UninstallSheetFixture.closedWithResult)
        }

        function test_aToolInstalledByHandGoesToTheTrash() {
            makeToolSheet("manual")
            compare(named("cliUninstall.program").title, "Move to Trash")
            compare(named("cliCommandPreview").text, "trash fastfetch")
            snapshots("tool-manual")
        }

        function test_toolSheetEscapeWhileWorking() {
            makeToolSheet("hermes")
            verify(named("cliBanner").visible)
            snapshots("tool-hermes")
            sheet.model.requestConfirm()
            compare(sheet.model.confirmTitle, L10n.string("cli.uninstall.hermes_confirm_title"))
            sheet.model.run()
            sheet.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(UninstallSheetFixture.closedCount, 1)
            verify(!UninstallSheetFixture.closedWithResult)
            UninstallSheetFixture.answerToolRun("ok")
        }

        function test_protectedTool() {
            makeToolSheet("protected")
            verify(named("cliBanner").visible)
            verify(!sheet.model.stopAgents)
            verify(!named("cliUninstall.uninstall").enabled)
            verify(!named("cliUninstall.selectAll").enabled)
            verify(!named("cliUninstall.deselectAll").enabled)
            verify(!named("cliUninstall.stopAgents").enabled)
            snapshots("tool-protected")
        }

        function test_helperPanelStates() {
            for (const state of [0, 1, 2, 3]) {
                sheet = createTemporaryObject(panelComponent, stage)
                sheet.panel.model = UninstallSheetFixture.helperPanel(state, "")
                sheet.panel.model.refresh()
                tryCompare(sheet.panel.model, "state", state)
                // Without a helper in this installation there is no button to turn it on.
                verify(named("helperEnable").visible === (state === 1 || state === 2))
                verify(named("helperEnable").enabled)
                verify(named("helperDisable").visible === (state === 3))
                verify(named("helperOpenSettings").visible === (state === 2))
                snapshots("helper-state" + state)
                sheet.destroy()
                sheet = null
            }
            sheet = createTemporaryObject(panelComponent, stage)
            sheet.panel.model = UninstallSheetFixture.helperPanel(1, "uninstall_helper_registration_failed")
            sheet.panel.model.refresh()
            tryCompare(sheet.panel.model, "state", 1)
            mouseClick(named("helperEnable"))
            tryVerify(() => !sheet.panel.model.busy)
            compare(sheet.panel.model.failure.length, 1)
            compare(findChild(sheet, "errorMessage").text,
                    L10n.string("uninstall.error.helper_registration"))
            snapshots("helper-failure")
        }
    }
}

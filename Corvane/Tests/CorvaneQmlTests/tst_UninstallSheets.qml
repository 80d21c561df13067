pragma ComponentBehavior: Bound

import QtQuick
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

    ComponentTestCase {
        name: "UninstallSheets"
        // The fixture's applications, folders, packages and tools, the command that removes one, and
        // what PackageKit and Flatpak said when they failed.
        shownNames: ["Racer", "Rebuildable caches", "Saved games", "Saves", "Firefox", "firefox-esr",
            "firefox-esr-l10n-zh-cn", "mozilla", "hermes-agent-sync", "hermes-agent", "typescript-sync",
            "typescript", "npm uninstall -g", "sudo apt remove", "Maps", "Hello", "hello_hello", "hello",
            "Obsidian", "obsidian", "Toolbox", "toolbox", "fastfetch-sync", "fastfetch", "trash",
            "Failed to obtain authentication.",
            "error: Failed to uninstall app/org.gnome.Maps/x86_64/stable: Maps is running"]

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

        function revealButtons(item) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "errorReveal")
                    found.push(child)
                found = found.concat(revealButtons(child))
            }
            return found
        }

        function named(name) {
            const found = findChild(sheet, name)
            verify(found, name)
            return found
        }

        // Saves uninstall-<name>-<language>-<appearance>-<size>.png; its texts are in its
        // language, and the dark sheet is not the light one.
        function snapshots(name, sizes) {
            if (sizes === undefined)
                sizes = [{name: "min", width: 640, height: 500 - 48},
                         {name: "large", width: 1600, height: 1000 - 48}]
            inEachLook({name: name, sizes: sizes, stage: stage, item: stage}, look => {
                const label = name + "-" + look.label
                const image = grabImage(stage)
                image.save(TestEnvironment.snapshotPath("uninstall-" + label + ".png"))
                compare(TestEnvironment.languageProblems(stage, look.language, shownNames), [],
                        label + ": texts not in the interface language")
                return String(image.pixel(sheet.x + 40, sheet.y + 100))
            })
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
            // A failure's button shows its item while it is there and goes once a press finds it
            // gone; the other failure keeps its button.
            const failures = sheet.model.errorEntries
            compare(failures.length, 2)
            verify(failures[0].revealPath !== "" && failures[1].revealPath !== "")
            const reveals = revealButtons(named("errorList"))
            compare(reveals.length, 2)
            UninstallSheetFixture.removePath(failures[1].revealPath)
            mouseClick(reveals[1])
            verify(!reveals[1].visible, "a gone item loses its button")
            compare(UninstallSheetFixture.revealedPaths(), [])
            mouseClick(reveals[0])
            compare(UninstallSheetFixture.revealedPaths(), [failures[0].revealPath])
            verify(reveals[0].visible, "an item still there keeps its button")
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

        // A package's confirmation and done view say what its package manager does and did, and
        // only then what moved to the Trash; a refused run keeps the data and says so.
        function test_packageConfirmationAndDoneView() {
            const sizes = [{name: "640", width: 640, height: 500 - 48},
                           {name: "960", width: 960, height: 720 - 48}]
            makeAppSheet("package", false)
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            sheet.model.requestConfirm()
            verify(named("confirmDialog").visible)
            verify(sheet.model.confirmMessage.indexOf(
                       "The package manager removes 2 packages") === 0, sheet.model.confirmMessage)
            verify(sheet.model.confirmMessage.indexOf("Then 2 leftover items") > 0)
            compare(sheet.model.confirmAction, "Uninstall and Move 2 Items to the Trash")
            snapshots("linux-package-confirm", sizes)
            mouseClick(findChild(named("confirmDialog"), "dialogAction"))
            compare(sheet.model.phase, UninstallSheetModel.Working)
            compare(sheet.model.workingHint, L10n.string("uninstall.working_managed_hint"))
            UninstallSheetFixture.answerRun("removed")
            tryCompare(sheet.model, "phase", UninstallSheetModel.Done)
            compare(sheet.model.outcome, UninstallSheetModel.Complete)
            compare(named("routeLine").text,
                    "The package manager removed 2 packages: firefox-esr, firefox-esr-l10n-zh-cn.")
            compare(named("processedLine").text, "2 leftover items moved to the Trash (310 MB)")
            verify(!named("bundleLine").visible)
            verify(!named("routeFailureDetail").visible)
            verify(!named("uninstall.showMain").visible)
            verify(named("routeLine").mapToItem(named("doneView"), 0, 0).y
                   < named("processedLine").mapToItem(named("doneView"), 0, 0).y,
                   "the route's step comes first")
            snapshots("linux-package-done", sizes)
            sheet.destroy()

            makeAppSheet("package", false)
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            sheet.model.requestConfirm()
            sheet.model.confirmMove()
            UninstallSheetFixture.answerRun("refused")
            tryCompare(sheet.model, "phase", UninstallSheetModel.Done)
            compare(sheet.model.outcome, UninstallSheetModel.Failed)
            compare(named("outcomeTitle").text, "Nothing was removed")
            compare(named("routeLine").text,
                    "The package manager did not remove firefox-esr, so its leftovers stay.")
            compare(named("routeFailureDetail").text, "Details: Failed to obtain authentication.")
            verify(named("errorList").visible)
            snapshots("linux-package-done-refused", sizes)
        }

        // The package manager removed the package, but the program still runs: the done view says
        // so with the leftovers waiting, the question asks to force quit for them alone, and its
        // run moves them without removing the package again; declined, the done view stays.
        function test_packageRemovedWhileRunning() {
            const sizes = [{name: "640", width: 640, height: 500 - 48},
                           {name: "960", width: 960, height: 720 - 48}]
            for (const accepts of [true, false]) {
                makeAppSheet("package", false)
                tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
                sheet.model.requestConfirm()
                sheet.model.confirmMove()
                UninstallSheetFixture.answerRun("removed-running")
                tryVerify(() => sheet.model.confirmForceQuit)
                compare(sheet.model.phase, UninstallSheetModel.Done)
                verify(named("forceQuitDialog").visible)
                compare(findChild(named("forceQuitDialog"), "dialogMessage").text,
                        L10n.string("uninstall.force_quit_leftovers_message"))
                compare(named("routeLine").text,
                        "The package manager removed 2 packages: firefox-esr, firefox-esr-l10n-zh-cn.")
                if (accepts) {
                    snapshots("linux-package-force-quit", sizes)
                    mouseClick(findChild(named("forceQuitDialog"), "dialogAction"))
                    compare(sheet.model.phase, UninstallSheetModel.Working)
                    UninstallSheetFixture.answerRun("removed")
                    tryCompare(sheet.model, "phase", UninstallSheetModel.Done)
                    compare(sheet.model.outcome, UninstallSheetModel.Complete)
                    compare(named("processedLine").text, "2 leftover items moved to the Trash (310 MB)")
                    verify(!named("errorList").visible)
                } else {
                    mouseClick(findChild(named("forceQuitDialog"), "dialogCancel"))
                    verify(!named("forceQuitDialog").visible)
                    compare(sheet.model.phase, UninstallSheetModel.Done)
                    compare(sheet.model.outcome, UninstallSheetModel.Partial)
                    compare(named("processedLine").text, "0 leftover items moved to the Trash (Zero KB)")
                    verify(named("errorList").visible)
                    verify(!named("uninstall.primary").visible, "no second removal is offered")
                    snapshots("linux-package-leftovers-waiting", sizes)
                }
                sheet.destroy()
                sheet = null
                UninstallSheetFixture.reset()
            }
        }

        // Each other desktop source names its route before anything runs: a Flatpak and a snap
        // by their commands, an AppImage by the Trash, a folder in /opt the user may not change
        // with the helper panel, and a package the system needs by its refusal with nothing
        // selected.
        function test_otherLinuxRoutes() {
            const sizes = [{name: "640", width: 640, height: 500 - 48},
                           {name: "960", width: 960, height: 720 - 48}]
            const cases = [
                {kind: "flatpak", title: "Removed with Flatpak from the system installation: org.gnome.Maps",
                 message: "Flatpak uninstalls org.gnome.Maps from the system installation.",
                 selected: 2, helper: false},
                {kind: "snap", title: "Removed with Snap: snap hello",
                 message: "Snap removes the snap hello.", selected: 2, helper: false},
                {kind: "appimage", title: "An AppImage file: it moves to the Trash.",
                 message: "3 items", selected: 3, helper: false},
                {kind: "opt", title: L10n.string("uninstall.route.opt"),
                 message: "2 items", selected: 2, helper: true},
                {kind: "refused", title: "Installed by the Debian package firefox-esr, which stays installed.",
                 message: "", selected: 0, helper: false},
            ]
            for (const each of cases) {
                makeAppSheet(each.kind, false)
                tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
                compare(named("uninstall.routeTitle").text, each.title, each.kind)
                compare(sheet.model.selectedCount, each.selected, each.kind)
                compare(named("helperPanel").visible, each.helper, each.kind)
                if (each.selected > 0) {
                    sheet.model.requestConfirm()
                    verify(sheet.model.confirmMessage.indexOf(each.message) === 0,
                           each.kind + ": " + sheet.model.confirmMessage)
                    sheet.model.dismissDialogs()
                } else {
                    verify(!named("uninstall.primary").enabled, "nothing runs by default")
                    compare(named("systemNote").text, L10n.string("uninstall.program_stays_note"))
                    verify(named("uninstall.routeDetail").text.indexOf(
                               L10n.string("uninstall.error.package_protected")) === 0)
                }
                snapshots("linux-" + each.kind + "-preview", sizes)
                sheet.destroy()
                sheet = null
                UninstallSheetFixture.reset()
            }
            // A Flatpak removed, its data folder moved after it.
            makeAppSheet("flatpak", false)
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            sheet.model.requestConfirm()
            sheet.model.confirmMove()
            UninstallSheetFixture.answerRun("removed")
            tryCompare(sheet.model, "phase", UninstallSheetModel.Done)
            compare(named("routeLine").text, "Flatpak uninstalled org.gnome.Maps.")
            compare(named("processedLine").text, "1 leftover items moved to the Trash (96 MB)")
            snapshots("linux-flatpak-done", sizes)
            sheet.destroy()
            UninstallSheetFixture.reset()

            // Flatpak failed: its own message follows the route's line.
            makeAppSheet("flatpak", false)
            tryCompare(sheet.model, "phase", UninstallSheetModel.Preview)
            sheet.model.requestConfirm()
            sheet.model.confirmMove()
            UninstallSheetFixture.answerRun("failed")
            tryCompare(sheet.model, "phase", UninstallSheetModel.Done)
            compare(named("routeLine").text,
                    "Flatpak did not uninstall org.gnome.Maps, so its leftovers stay.")
            compare(named("routeFailureDetail").text,
                    "Details: error: Failed to uninstall app/org.gnome.Maps/x86_64/stable: Maps is running")
            snapshots("linux-flatpak-done-failed", sizes)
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
            // qmllint disable type
            return ["cliUninstall.close", "cliUninstall.cancel", "cliUninstall.done"]
                .filter(name => named(name).visible)
            // qmllint enable type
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

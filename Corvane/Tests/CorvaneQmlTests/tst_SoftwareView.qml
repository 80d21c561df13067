pragma ComponentBehavior: Bound

import QtQuick
import Corvane
import CorvaneTest

// The software page over a real software service with fixture inventories: the entry card, a scan
// in progress, both lists with the assistant's review, the search, an uninstall request left in
// the navigator, and snapshots of each state in both languages and appearances.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: pageComponent
        SoftwareView {
            width: stage.width
            height: stage.height
        }
    }

    ComponentTestCase {
        name: "SoftwareView"
        // The fixture's applications and tools and the review its assistant wrote.
        shownNames: ["Overview", "7 apps; the disk has room.", "Uses",
            "Racer is a game, Studio is for development.", "Careful", "keep Terminal.",
            "Preview uninstall Racer",
            "Frees about 24 GB; reinstall from the store any time.", "Racer", "Studio", "Photo Lab",
            "Notes", "Terminal", "Archive", "typescript", "tsserver", "tsc", "ripgrep", "rg", "syncd",
            "firefox-esr", "Obsidian", "Maps", "Tool", "tool", "Vim", "vim", "Hello", "hello_hello", "Local Tool", "local-tool"]

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            SoftwareFixture.clearRequests()
            SoftwareFixture.release()
            TestEnvironment.removeDefault("app.language")
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 1100
            stage.height = 720
        }

        function makePage(holds) {
            SoftwareFixture.reset(holds)
            page = createTemporaryObject(pageComponent, stage, {model: SoftwareFixture.model})
            verify(page)
            return page
        }

        function named(name) {
            const found = findChild(page, name)
            verify(found, name)
            return found
        }

        function listAll() {
            page.model.startCurrentScan()
            tryVerify(() => page.model.hasInventory && !page.model.isScanning, 15000)
        }

        // Saves software-<name>-<language>-<appearance>-<size>.png at the smallest window's page
        // size and a large one (or at `sizes`); its texts are in its language and the dark
        // page is not the light one.
        function snapshots(name, sizes) {
            if (sizes === undefined)
                sizes = [{name: "min", width: 640, height: 500 - 48},
                         {name: "large", width: 1600, height: 1000 - 48}]
            inEachLook({name: name, sizes: sizes, stage: stage, item: stage}, look => {
                const label = name + "-" + look.label
                const image = grabImage(stage)
                image.save(TestEnvironment.snapshotPath("software-" + label + ".png"))
                compare(TestEnvironment.languageProblems(stage, look.language, shownNames), [],
                        label + ": texts not in the interface language")
                return String(image.pixel(5, 5))
            })
            stage.width = 1100
            stage.height = 720
        }

        function test_entry() {
            makePage(false)
            verify(page.model.showsEntry)
            verify(named("software.scanPrimary").visible)
            verify(!named("software.toolbar").visible)
            verify(!named("software.count").visible)
            snapshots("entry")
        }

        function test_scanning() {
            makePage(true)
            page.model.startCurrentScan()
            tryVerify(() => page.model.isScanning)
            verify(named("software.activity").visible)
            compare(page.model.activityIdentifier, "software.stopScan")
            verify(!named("software.rescan").visible)
            snapshots("scanning")
            SoftwareFixture.release()
            tryVerify(() => !page.model.isScanning, 15000)
        }

        function test_appList() {
            makePage(false)
            listAll()
            verify(named("software.appList").visible)
            compare(page.model.count, 7)
            // At the smallest page the rows overflow; the review arrives after them.
            stage.width = 640
            stage.height = 452
            waitForRendering(stage)
            SoftwareFixture.setReview("Overview: 7 apps; the disk has room.\nUses: Racer is a game, Studio is for development.\nCareful: keep Terminal.", true)
            page.model.showAIReview = true
            tryVerify(() => named("software.previewActions").visible)
            // The review and the preview actions stay in view above the rows, at the smallest
            // page and a large one.
            for (const size of [[640, 452], [1600, 952]]) {
                stage.width = size[0]
                stage.height = size[1]
                waitForRendering(stage)
                const list = named("software.appList")
                for (const name of ["software.aiReview", "software.previewActions"]) {
                    const shown = named(name)
                    const top = shown.mapToItem(list, 0, 0).y
                    verify(top >= 0 && top + shown.height <= list.height, name + " at " + size + ": " + top)
                }
            }
            stage.width = 1100
            stage.height = 720
            snapshots("apps")

            // Search and sort.
            page.model.query = "studio"
            tryCompare(page.model, "count", 1)
            page.model.query = "nothing-like-this"
            tryCompare(page.model, "count", 0)
            tryVerify(() => findChild(page, "software.emptyText") !== null
                      && findChild(page, "software.emptyText").text === "Nothing matches the search")
            page.model.query = ""
            page.model.sort = SoftwareListChoice.ByName
            compare(page.model.appRows.indexOf("/Applications/Archive.app") >= 0, true)

            // A preview action opens the uninstall sheet for its application; closing it marks
            // nothing.
            page.model.openPreview("/Applications/Racer.app")
            tryVerify(() => page.appSheet.opened)
            compare(page.model.target.name, "Racer")
            compare(page.model.appSheet.appName, "Racer")
            tryCompare(page.model.appSheet, "phase", UninstallSheetModel.Preview)
            mouseClick(findChild(page.appSheet.contentItem, "uninstall.close"))
            tryVerify(() => !page.appSheet.visible)
            compare(page.model.target.path, "")
        }

        function appRow(path) {
            const children = named("software.appList").contentItem.children
            for (let index = 0; index < children.length; ++index) {
                const row = children[index].children[0]
                if (row && row.objectName === "software.appRow" && row.path === path)
                    return row
            }
            return null
        }

        // A Linux desktop's applications: each row names where it comes from, and the page is
        // photographed at the smallest page and at 960 wide.
        function test_linuxApplications() {
            SoftwareFixture.resetLinux()
            page = createTemporaryObject(pageComponent, stage, {model: SoftwareFixture.model})
            verify(page)
            listAll()
            compare(page.model.count, 7)
            const firefox = appRow("/usr/share/applications/firefox-esr.desktop")
            verify(firefox !== null)
            compare(firefox.tag, "software.source.package")
            compare(firefox.iconSource, "image://themeicon/firefox-esr")
            compare(appRow("/snap/hello").tag, "software.source.snap")
            compare(appRow("/home/user/Downloads/Obsidian-1.4.16.AppImage").tag,
                    "software.source.appimage")
            compare(appRow("/usr/local/share/applications/local-tool.desktop").actionHelp,
                    "software.unmanaged_help")
            page.model.query = "maps"
            tryCompare(page.model, "count", 1)
            page.model.query = ""
            tryCompare(page.model, "count", 7)
            snapshots("linux", [{name: "640", width: 640, height: 500 - 48},
                                {name: "960", width: 960, height: 720 - 48}])
        }

        // An application cleaned while the page shows it, its bundle no longer on disk: dimmed, its
        // name secondary, the disabled button reads "Uninstalled" and the menu keeps only the copies.
        function test_aGoneApplicationIsDimmed() {
            makePage(false)
            listAll()
            const path = "/Applications/Notes.app"
            verify(appRow(path))
            compare(findChild(appRow(path), "software.appRowContent").opacity, 1)
            verify(findChild(appRow(path), "software.appAction").enabled)
            SoftwareFixture.markCleaned(path)
            tryVerify(() => appRow(path) && appRow(path).gone)
            const row = appRow(path)
            compare(findChild(row, "software.appRowContent").opacity, 0.65)
            compare(findChild(row, "software.appName").color, CVTheme.secondary)
            const button = findChild(row, "software.appAction")
            verify(!button.enabled)
            compare(button.title, "Uninstalled")
            const menu = findChild(row, "software.appMenu")
            menu.popup()
            tryVerify(() => menu.opened)
            const shown = []
            for (let index = 0; index < menu.count; ++index) {
                const item = menu.itemAt(index)
                if (item.visible && item.text !== undefined)
                    shown.push(item.text)
            }
            compare(shown, ["Copy Bundle ID", "Copy Path"])
            menu.close()
            // The other rows keep their look.
            compare(findChild(appRow("/Applications/Studio.app"), "software.appRowContent").opacity, 1)
        }

        function test_cliList() {
            makePage(false)
            page.model.listKind = SoftwareListChoice.Tools
            page.model.startCurrentScan()
            tryVerify(() => page.model.hasInventory && !page.model.isScanning, 15000)
            verify(named("software.cliList").visible)
            compare(page.model.count, 3)
            snapshots("tools")
        }

        // Both sheets from the page, with the keyboard: Return asks, the dialog's action runs, and
        // Return on the outcome closes the sheet with its result, which the page records.
        function test_sheetsFromThePage() {
            makePage(false)
            listAll()
            page.model.requestUninstall("/Applications/Notes.app")
            tryVerify(() => page.appSheet.opened)
            tryCompare(page.model.appSheet, "phase", UninstallSheetModel.Preview)
            // The keyboard moves on from Close to the primary button once the preview is there.
            tryVerify(() => findChild(page.appSheet.contentItem, "uninstall.primary").activeFocus)
            keyClick(Qt.Key_Return)
            verify(page.model.appSheet.confirm)
            mouseClick(findChild(page.appSheet.contentItem, "dialogAction"))
            tryCompare(page.model.appSheet, "phase", UninstallSheetModel.Done)
            keyClick(Qt.Key_Return)
            tryVerify(() => !page.appSheet.visible)
            compare(page.model.target.path, "")

            page.model.listKind = SoftwareListChoice.Tools
            page.model.startCurrentScan()
            tryVerify(() => page.model.hasInventory && !page.model.isScanning, 15000)
            page.model.requestCliUninstall("npm:typescript")
            tryVerify(() => page.cliSheet.opened)
            verify(page.model.cliSheet.uninstallProgram)
            tryVerify(() => findChild(page.cliSheet.contentItem, "cliUninstall.uninstall").activeFocus)
            keyClick(Qt.Key_Return)
            verify(page.model.cliSheet.confirm)
            mouseClick(findChild(page.cliSheet.contentItem, "dialogAction"))
            tryCompare(page.model.cliSheet, "phase", CliUninstallSheetModel.Done)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !page.cliSheet.visible)
            compare(page.model.cliTarget.id, "")
        }

        function test_uninstallRequestInTheNavigator() {
            makePage(false)
            listAll()
            SoftwareFixture.requestUninstall("com.example.studio", "")
            tryVerify(() => page.appSheet.opened)
            compare(page.model.target.name, "Studio")
            verify(!SoftwareFixture.hasPendingUninstall())
            page.model.closeAppSheet()

            SoftwareFixture.requestUninstall("com.example.ghost", "Ghost")
            tryVerify(() => named("software.hint").visible)
            compare(named("software.hint").text, "“Ghost” is not among the installed applications.")
            compare(page.model.query, "Ghost")
        }

        function test_focusSearch() {
            makePage(false)
            TestEnvironment.post("Corvane.FocusSearch")
            wait(50)
            verify(!page.header.searchField.activeFocus)
            listAll()
            TestEnvironment.post("Corvane.FocusSearch")
            tryVerify(() => page.header.searchField.activeFocus)
        }
    }
}

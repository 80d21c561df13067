pragma ComponentBehavior: Bound

import QtQuick
import Corvane
import CorvaneTest

// What a screen reader is told on the software page and its uninstall sheets, in both languages,
// over a real software service with fixture inventories: both lists, the application sheet's
// preview, question and outcome, the tool sheet. Names are words of the interface language (the
// fixture's own names aside), never ids; rows read as name, source and size; every uninstall
// button says what it removes; the search field is an editable search node.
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
        name: "SoftwareAccessibility"
        shownNames: ["Racer", "Studio", "Photo Lab", "Notes", "Terminal",
            "Archive", "typescript", "tsserver", "tsc", "ripgrep", "rg", "syncd", "firefox-esr",
            "Obsidian", "Maps", "Tool", "tool", "Vim", "vim", "Hello", "hello_hello", "Local Tool",
            "local-tool", "npm", "Homebrew", "brew", "pip", "cargo",
            // A command shown as it is typed.
            "npm uninstall -g typescript", "uninstall"]

        property var page: null

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            SoftwareFixture.clearRequests()
            SoftwareFixture.release()
            TestEnvironment.removeDefault("app.language")
            TestEnvironment.removeDefault("app.appearance")
        }

        function read(language, state, root) {
            waitForRendering(stage)
            compare(AccessibilityAudit.problems(stage), [], language + " " + state)
            compare(AccessibilityAudit.treeProblems(root || stage.Window.contentItem, language, shownNames),
                    [], language + " " + state)
        }

        function all(root, name) {
            const found = []
            const visit = item => {
                if (item.objectName === name && item.visible)
                    found.push(item)
                for (let index = 0; index < item.children.length; ++index)
                    visit(item.children[index])
            }
            visit(root)
            return found
        }

        function scanned() {
            page.model.startCurrentScan()
            tryVerify(() => page.model.hasInventory && !page.model.isScanning, 15000)
            waitForRendering(stage)
        }

        function test_thePageAndItsSheetsReadInTheInterfaceLanguage() {
            inEachLanguage(language => {
                SoftwareFixture.reset(false)
                page = createTemporaryObject(pageComponent, stage, {model: SoftwareFixture.model})
                read(language, "entry")
                scanned()
                read(language, "applications")

                const search = AccessibilityAudit.describe(findChild(page, "software.search"))
                compare(search.roleName, "EditableText")
                compare(search.name, L10n.string("common.search"))
                verify(search.editable)

                // Each application row reads as name, source and size; each button names its app.
                const rows = all(page.appList.contentItem, "software.appRow")
                verify(rows.length >= 4, rows.length)
                const buttonNames = new Set()
                for (const row of rows) {
                    const facts = AccessibilityAudit.describe(row)
                    compare(facts.roleName, "ListItem")
                    verify(facts.inTree, facts.name + " is not in the tree")
                                        verify(facts.name.startsWith(row.name), facts.name)
                    verify(facts.name.indexOf(L10n.string(row.sourceKey)) > 0, facts.name + " gives no source")
                    verify(facts.name.endsWith(row.sizeText), facts.name + " gives no size")
                    const button = AccessibilityAudit.describe(findChild(row, "software.appAction"))
                    if (!row.gone) {
                        verify(button.name.indexOf(row.name) >= 0, button.name)
                        buttonNames.add(button.name)
                    }
                }
                compare(buttonNames.size, rows.filter(row => !row.gone).length,
                        "no two buttons share a name")

                page.model.requestUninstall("/Applications/Notes.app")
                tryVerify(() => page.appSheet.opened)
                tryCompare(page.model.appSheet, "phase", UninstallSheetModel.Preview)
                read(language, "application sheet", page.appSheet.contentItem)
                const primary = AccessibilityAudit.describe(findChild(page.appSheet.contentItem, "uninstall.primary"))
                verify(primary.name.indexOf("Notes") >= 0, primary.name)
                compare(primary.description, page.model.appSheet.selectedLine)
                page.model.appSheet.requestConfirm()
                tryVerify(() => page.model.appSheet.confirm)
                read(language, "question", page.appSheet.contentItem)
                page.model.appSheet.confirmMove()
                tryCompare(page.model.appSheet, "phase", UninstallSheetModel.Done, 20000)
                read(language, "outcome", page.appSheet.contentItem)
                page.model.appSheet.finish()
                tryVerify(() => !page.appSheet.visible)

                page.model.listKind = SoftwareListChoice.Tools
                scanned()
                read(language, "tools")
                const toolRows = all(page, "software.toolRow")
                verify(toolRows.length >= 3)
                for (const row of toolRows) {
                    const facts = AccessibilityAudit.describe(row)
                    compare(facts.roleName, "ListItem")
                    compare(facts.name, L10n.format("software.a11y.app_row",
                                                    [row.name, row.channel, row.totalText]))
                }
                page.model.requestCliUninstall("npm:typescript")
                tryVerify(() => page.cliSheet.opened)
                read(language, "tool sheet", page.cliSheet.contentItem)
                compare(AccessibilityAudit.describe(findChild(page.cliSheet.contentItem, "cliUninstall.uninstall")).name,
                        L10n.format("software.a11y.uninstall_named", [page.model.cliSheet.displayName]))
                page.model.cliSheet.close()
                tryVerify(() => !page.cliSheet.visible)

                page.destroy()
                page = null
                SoftwareFixture.release()
            })
        }
    }
}

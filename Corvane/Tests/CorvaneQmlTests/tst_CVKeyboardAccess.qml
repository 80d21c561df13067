import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The shared controls with the keyboard and a screen reader: Tab visits them in reading order,
// each activates with Space, Return and Enter, the context-menu keys reach the controls that have
// a menu, disclosures open with Right and close with Left, and each is named for assistive
// technologies.
Item {
    id: stage
    width: 900
    height: 200

    property int checkboxToggles: 0
    property int buttonClicks: 0
    property int actionClicks: 0
    property int plainClicks: 0
    property int plainMenus: 0
    property int checkboxMenus: 0

    Row {
        id: controls
        spacing: 12
        y: 20
        x: 10

        CVCheckbox {
            id: checkbox
            objectName: "checkbox"
            title: "Keep logs"
            onToggled: stage.checkboxToggles += 1
            onContextMenuRequested: stage.checkboxMenus += 1
        }
        CVButton {
            id: button
            objectName: "button"
            title: "Rescan"
            help: "Scan again"
            onClicked: stage.buttonClicks += 1
        }
        CVButton {
            id: actionButton
            objectName: "actionButton"
            kind: CVButton.Prominent
            size: CVButton.Large
            title: "Clean"
            onClicked: stage.actionClicks += 1
        }
        CVDisclosureButton {
            id: disclosure
            objectName: "disclosure"
            title: "Details"
            width: 80
            height: 20
            onToggled: open => disclosure.expanded = open
        }
        CVPlainButton {
            id: plain
            objectName: "plain"
            title: "Show more"
            width: 60
            height: 20
            onClicked: stage.plainClicks += 1
            onContextMenuRequested: stage.plainMenus += 1
        }
        Text {
            textFormat: Text.PlainText
            text: "/tmp/some file"
            CVCopyPathMenu {
                id: copyPath
                objectName: "copyPath"
                path: "/tmp/some file"
            }
        }
        CVGlassTabs {
            id: tabs
            objectName: "tabs"
            tabs: [{id: "a", title: "First"}, {id: "b", title: "Second"}]
            selection: "a"
        }
    }

    TestCase {
        id: testCase
        name: "CVKeyboardAccess"
        when: windowShown

        function init() {
            stage.checkboxToggles = stage.buttonClicks = stage.actionClicks = 0
            stage.plainClicks = stage.plainMenus = stage.checkboxMenus = 0
            checkbox.isOn = false
            disclosure.expanded = false
            copyPath.menu.close()
            stage.forceActiveFocus()
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        function test_tabFollowsReadingOrderWithTheRing() {
            const order = []
            for (let press = 0; press < 7; ++press) {
                keyClick(Qt.Key_Tab)
                const item = focused()
                order.push(item.objectName)
                const ring = findChild(item, "focusRing")
                verify(ring && ring.visible, item.objectName + " shows the focus ring")
            }
            compare(order, ["checkbox", "button", "actionButton", "disclosure", "plain", "copyPath",
                            "tab_0"])
            keyClick(Qt.Key_Backtab)
            compare(focused().objectName, "copyPath")
        }

        function test_activationKeys_data() {
            return [
                {tag: "checkbox", item: () => checkbox, count: () => stage.checkboxToggles},
                {tag: "button", item: () => button, count: () => stage.buttonClicks},
                {tag: "action button", item: () => actionButton, count: () => stage.actionClicks},
                {tag: "plain button", item: () => plain, count: () => stage.plainClicks},
                {tag: "disclosure", item: () => disclosure, count: () => disclosure.expanded ? 1 : 0},
            ]
        }

        function test_activationKeys(data) {
            data.item().forceActiveFocus(Qt.TabFocusReason)
            let expected = 0
            for (const key of [Qt.Key_Space, Qt.Key_Return, Qt.Key_Enter]) {
                keyClick(key)
                expected += 1
                // A disclosure toggles, so its state alternates.
                compare(data.count(), data.tag === "disclosure" ? expected % 2 : expected,
                        data.tag + " after key " + key)
            }
        }

        function test_disclosureArrows() {
            disclosure.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Right)
            verify(disclosure.expanded)
            keyClick(Qt.Key_Right)
            verify(disclosure.expanded, "Right keeps it open")
            keyClick(Qt.Key_Left)
            verify(!disclosure.expanded)
            keyClick(Qt.Key_Left)
            verify(!disclosure.expanded, "Left keeps it closed")
        }

        function test_contextMenuKeys() {
            checkbox.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Menu)
            keyClick(Qt.Key_F10, Qt.ShiftModifier)
            compare(stage.checkboxMenus, 2)
            keyClick(Qt.Key_F10)
            keyClick(Qt.Key_F10, Qt.ControlModifier | Qt.ShiftModifier)
            compare(stage.checkboxMenus, 2, "F10 alone or with Ctrl is no menu key")
            compare(stage.checkboxToggles, 0)
            plain.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Menu)
            compare(stage.plainMenus, 1)
            compare(stage.plainClicks, 0)

            copyPath.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Menu)
            tryVerify(() => copyPath.menu.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !copyPath.menu.visible)
            keyClick(Qt.Key_Return)
            tryVerify(() => copyPath.menu.opened)
            keyClick(Qt.Key_Return)
            tryVerify(() => !copyPath.menu.visible)
            compare(TestEnvironment.clipboardText(), "/tmp/some file")
        }

        function test_namesRolesAndStates() {
            compare(AccessibilityAudit.problems(stage), [])
            const expected = [
                {item: checkbox, role: Accessible.CheckBox, name: "Keep logs"},
                {item: button, role: Accessible.Button, name: "Rescan", description: "Scan again"},
                {item: actionButton, role: Accessible.Button, name: "Clean"},
                {item: disclosure, role: Accessible.Button, name: "Details", description: "Collapsed"},
                {item: plain, role: Accessible.Button, name: "Show more"},
                {item: copyPath, role: Accessible.ButtonMenu, name: "Copy Path",
                 description: "/tmp/some file"},
            ]
            for (const entry of expected) {
                const facts = AccessibilityAudit.describe(entry.item)
                compare(facts.role, entry.role, entry.name)
                compare(facts.name, entry.name)
                verify(facts.inTree, entry.name + " is in the accessible tree")
                verify(facts.focusable, entry.name + " is focusable")
                if (entry.description !== undefined)
                    compare(facts.description, entry.description)
            }
            checkbox.isOn = true
            verify(AccessibilityAudit.describe(checkbox).checked)
            disclosure.expanded = true
            const open = AccessibilityAudit.describe(disclosure)
            verify(open.checkable && open.checked)
            compare(open.description, "Expanded")
        }
    }
}

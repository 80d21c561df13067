import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The About panel, the quit question, the settings confirmation and the helper's question window
// with the keyboard and a screen reader, with the toolkit's bridge on a private accessibility bus:
// each opens with the focus on its first button (with its ring) and keeps Tab inside; the sheets
// close on Escape (answering "cancel" where they ask) and give the focus back to where it was
// (the helper's window, a window of its own, is tested for Escape in C++); each is a dialog named
// by its title and described by its message, in words of either language.
Item {
    id: stage
    width: 800
    height: 600

    Component {
        id: hostComponent
        Item {
            anchors.fill: parent
            property alias opener: opener
            property alias about: about
            property alias question: question
            property alias confirm: confirm
            property var answers: []

            CVButton {
                id: opener
                objectName: "opener"
                title: L10n.string("common.ok")
            }
            AboutPanel {
                id: about
            }
            QuitConfirmDialog {
                id: question
                onAnswer: confirmed => answers.push(confirmed)
            }
            SettingsConfirmDialog {
                id: confirm
                title: L10n.string("settings.api_delete_key_title")
                message: L10n.string("settings.api_delete_key_body")
                buttons: [{title: L10n.string("settings.api_delete_key"), kind: CVButton.Destructive,
                           role: "delete"},
                          {title: L10n.string("common.cancel"), kind: CVButton.Standard,
                           role: "cancel"}]
                onChosen: role => {
                    answers.push(role)
                    confirm.shown = false
                }
            }
        }
    }

    Component {
        id: helperComponent
        HelperApprovalDialog {
            message: L10n.string("settings.api_delete_key_title")
            informativeText: L10n.string("settings.api_delete_key_body")
            actionTitle: L10n.string("settings.api_delete_key")
            cancelTitle: L10n.string("common.cancel")
        }
    }

    TestCase {
        id: testCase
        name: "DialogsScreenReader"
        when: windowShown

        // The product's name, which no language translates, and the application the question
        // names.
        readonly property var shownNames: ["Corvane", "Editor"]

        function initTestCase() {
            verify(AccessibilityAudit.startEvents(), "assistive technology is on")
            AccessibilityAudit.stopEvents()
        }

        function cleanup() {
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        // `open` shows the dialog `popup`; the focus must move to `first`, stay inside on Tab and
        // come back to the opener after Escape.
        function walk(host, popup, open, first, language) {
            host.opener.forceActiveFocus(Qt.TabFocusReason)
            open()
            tryVerify(() => popup.opened, 2000, "the dialog opens")
            compare(focused(), first, "the first button has the focus")
            verify(findChild(first, "focusRing").visible)
            const chain = AccessibilityAudit.tabChain(popup.contentItem)
            verify(chain.length >= 1)
            for (const stop of chain)
                verify(stop.inRoot && stop.focusRing && stop.onScreen, stop.label)
            compare(AccessibilityAudit.treeProblems(popup.contentItem, language, shownNames), [])
            // The popup's own node, which a screen reader meets first, is named too.
            const frame = AccessibilityAudit.describe(popup.contentItem.parent)
            compare(frame.roleName, "Dialog")
            verify(frame.name !== "", "the popup's own dialog node is named")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            compare(focused(), host.opener, "the focus is back where it was")
        }

        function dialogFacts(popup) {
            const facts = AccessibilityAudit.describe(popup.contentItem)
            compare(facts.roleName, "Dialog")
            return facts
        }

        function test_eachDialogHoldsTheFocusAndIsNamed_data() {
            return [{tag: "en", language: "en"}, {tag: "zh-Hans", language: "zh-Hans"}]
        }

        function test_eachDialogHoldsTheFocusAndIsNamed(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            const host = createTemporaryObject(hostComponent, stage)

            walk(host, host.about, () => host.about.open(), findChild(host.about.contentItem, "aboutOK"),
                 data.language)
            const about = dialogFacts(host.about)
            compare(about.name, L10n.string("menu.about"))
            compare(about.description, L10n.format("about.version", [Qt.application.version]))

            const ask = () => host.question.ask(L10n.format("process.quit_title", ["Editor"]),
                                                L10n.string("process.quit_body"),
                                                L10n.string("process.quit_action"),
                                                L10n.string("common.cancel"))
            walk(host, host.question, ask, findChild(host.question.contentItem, "quitConfirm"),
                 data.language)
            compare(host.answers, [false], "Escape answers no")
            const question = dialogFacts(host.question)
            compare(question.name, L10n.format("process.quit_title", ["Editor"]))
            compare(question.description, L10n.string("process.quit_body"))

            walk(host, host.confirm, () => host.confirm.shown = true,
                 findChild(host.confirm.contentItem, "dialog.delete"), data.language)
            compare(host.answers, [false, "cancel"], "Escape is the cancel role")
            compare(dialogFacts(host.confirm).name, L10n.string("settings.api_delete_key_title"))
        }

        function test_theHelpersQuestionWindow_data() {
            return [{tag: "en", language: "en"}, {tag: "zh-Hans", language: "zh-Hans"}]
        }

        function test_theHelpersQuestionWindow(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            // Parented, so that the collector never deletes it: a parentless window can be swept while
            // its own destruction runs handlers, which crashes Qt 6.4.
            const window = createTemporaryObject(helperComponent, testCase)
            window.show()
            window.requestActivate()
            tryVerify(() => window.active)
            const action = findChild(window.contentItem, "helperDialogAction")
            tryCompare(window, "activeFocusItem", action)
            verify(findChild(action, "focusRing").visible)
            compare(AccessibilityAudit.focusProblems(window.contentItem), [])
            compare(AccessibilityAudit.treeProblems(window.contentItem, data.language, shownNames), [])
            const content = AccessibilityAudit.describe(findChild(window.contentItem,
                                                                   "helperDialogMessage").parent)
            compare(content.roleName, "Dialog")
            compare(content.name, window.message)
            compare(content.description, window.informativeText)
        }
    }
}

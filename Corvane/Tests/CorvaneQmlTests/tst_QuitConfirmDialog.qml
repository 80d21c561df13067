import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The question before the assistant's quit: its texts and buttons in both languages, one answer
// per question (quit, cancel, Escape), the window's content view hosting it; snapshots in both
// languages, both appearances, at the smallest and a large window size.
Item {
    id: stage
    width: 1280
    height: 800

    Component {
        id: hostComponent
        Rectangle {
            property alias dialog: dialog
            property var answers: []
            color: CVTheme.content
            QuitConfirmDialog {
                id: dialog
                onAnswer: confirmed => answers.push(confirmed)
            }
        }
    }

    ComponentTestCase {
        name: "QuitConfirmDialog"
        // The application the fixture asks to quit.
        shownNames: ["Editor"]

        function cleanup() {
            TestEnvironment.removeDefault("app.appearance")
            TestEnvironment.removeDefault("app.language")
        }

        function makeHost(width, height) {
            const host = createTemporaryObject(hostComponent, stage, {width: width, height: height})
            return host
        }

        function askQuit(host, name) {
            host.dialog.ask(L10n.format("process.quit_title", [name]),
                            L10n.string("process.quit_body"),
                            L10n.string("process.quit_action"), L10n.string("common.cancel"))
            tryVerify(() => host.dialog.opened)
        }

        function test_eachQuestionIsAnsweredOnce() {
            const host = makeHost(640, 500)
            askQuit(host, "Editor")
            mouseClick(findChild(host.dialog.contentItem, "quitConfirm"))
            compare(host.answers, [true])
            verify(!host.dialog.visible)

            askQuit(host, "Editor")
            mouseClick(findChild(host.dialog.contentItem, "quitCancel"))
            compare(host.answers, [true, false])

            askQuit(host, "Editor")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !host.dialog.visible)
            compare(host.answers, [true, false, false])

            askQuit(host, "Editor")
            keyClick(Qt.Key_Return)
            compare(host.answers, [true, false, false, true], "the quit button is the default")
        }

        function test_theWindowHostsTheQuestion() {
            const content = createTemporaryObject(Qt.createComponent("qrc:/Corvane/Views/Shell/ContentView.qml"),
                                                  stage, {width: 640, height: 500})
            verify(content.quitConfirmDialog)
            compare(content.quitConfirmDialog.visible, false)
        }

        function test_snapshotsInBothLanguages_data() {
            return [{tag: "en", language: "en", title: "Quit “Editor”?", quit: "Quit"},
                    {tag: "zh-Hans", language: "zh-Hans", title: "退出“Editor”？", quit: "退出"}]
        }

        function test_snapshotsInBothLanguages(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            for (const size of [{suffix: "", width: 640, height: 500},
                                {suffix: "-large", width: 1280, height: 800}]) {
                const host = makeHost(size.width, size.height)
                askQuit(host, "Editor")
                compare(findChild(host.dialog.contentItem, "quitMessage").text, data.title)
                compare(findChild(host.dialog.contentItem, "quitConfirm").title, data.quit)
                compare(findChild(host.dialog.contentItem, "quitMessage").textFormat, Text.PlainText)
                saveSnapshots(host, "quit-confirm-" + data.tag + size.suffix)
                host.dialog.close()
                host.destroy()
            }
        }
    }
}

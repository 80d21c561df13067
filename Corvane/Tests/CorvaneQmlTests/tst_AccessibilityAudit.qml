import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The accessibility audit itself, on small fixtures that carry each fault it must catch: the Tab
// walk tells a control without a ring, one off screen, one Tab never reaches and one only the
// mouse reaches; the tree checks tell names that are ids or in the wrong language and states that
// do not match the role. The event log is tested in tst_AuditAnnouncements.qml.
Item {
    id: stage
    width: 640
    height: 240

    Component {
        id: chainFixture
        Item {
            anchors.fill: parent
            Row {
                spacing: 8
                CVButton { objectName: "ringed"; title: "Save" }
                Rectangle {
                    objectName: "bare"
                    width: 40; height: 20
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Bare"
                }
                Rectangle {
                    objectName: "mouseOnly"
                    width: 40; height: 20
                    Accessible.role: Accessible.Button
                    Accessible.name: "Mouse only"
                    MouseArea { anchors.fill: parent }
                }
            }
            CVButton { objectName: "farAway"; title: "Far away"; x: 2000 }
        }
    }

    Component {
        id: trapFixture
        Row {
            spacing: 8
            CVButton {
                objectName: "trap"
                title: "Trap"
                Keys.onTabPressed: event => event.accepted = true
            }
            CVButton { objectName: "beyond"; title: "Beyond" }
        }
    }

    Component {
        id: namesFixture
        Row {
            spacing: 4
            CVButton { objectName: "fine"; title: "Clean Selected" }
            CVButton { objectName: "dotted"; title: "workbench.navigation" }
            CVButton { objectName: "ownId"; title: "ownId" }
            CVButton { objectName: "chinese"; title: "清理" }
            CVButton { objectName: "unnamed"; title: "" }
            Item {
                objectName: "described"
                width: 10; height: 10
                Accessible.role: Accessible.StaticText
                Accessible.name: "Total"
                Accessible.description: "cleanup.selection_total"
            }
        }
    }

    Component {
        id: statesFixture
        Row {
            spacing: 4
            Item {
                objectName: "uncheckable"
                width: 10; height: 10
                Accessible.role: Accessible.CheckBox
                Accessible.name: "Keep logs"
            }
            Item {
                objectName: "pressedPush"
                width: 10; height: 10
                Accessible.role: Accessible.Button
                Accessible.name: "Pressed"
                Accessible.checked: true
            }
            Item {
                objectName: "valueless"
                width: 10; height: 10
                Accessible.role: Accessible.ProgressBar
                Accessible.name: "Moving"
            }
            Row {
                objectName: "choices"
                Repeater {
                    model: ["Light", "Dark"]
                    Item {
                        required property string modelData
                        objectName: "choice." + modelData
                        width: 10; height: 10
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData
                        Accessible.checkable: true
                    }
                }
            }
            Item {
                id: toggle
                objectName: "toggle"
                property bool on: true
                width: 10; height: 10
                Accessible.role: Accessible.Button
                Accessible.name: "Public address"
                Accessible.checkable: true
                Accessible.checked: on
            }
            Item {
                objectName: "push"
                width: 10; height: 10
                Accessible.role: Accessible.Button
                Accessible.name: "Public address"
            }
        }
    }

    TestCase {
        name: "AccessibilityAudit"
        when: windowShown

        function labels(chain) {
            return chain.map(stop => stop.label)
        }

        function test_tabWalkTellsRingsScreenAndReach() {
            const fixture = createTemporaryObject(chainFixture, stage)
            waitForRendering(stage)
            const chain = AccessibilityAudit.tabChain(stage)
            compare(labels(chain).map(label => label.split(" ")[0]), ["ringed", "bare", "farAway"])
            verify(chain[0].focusRing && chain[0].onScreen, "a shared button shows its ring")
            compare(chain[0].name, "Save")
            compare(chain[0].roleName, "Button")
            verify(chain[0].inRoot)
            verify(!chain[1].focusRing && chain[1].onScreen)
            verify(!chain[2].onScreen, "a control outside the window is off screen")

            const found = AccessibilityAudit.focusProblems(stage)
            verify(found.some(line => line.startsWith("bare") && line.endsWith("shows no focus ring")),
                   found)
            verify(found.some(line => line.startsWith("farAway") && line.endsWith("off screen")), found)
            verify(found.some(line => line.startsWith("mouseOnly")
                              && line.endsWith("no key press reaches it")), found)
            verify(!found.some(line => line.startsWith("ringed")), found)
            compare(AccessibilityAudit.focusProblems(stage, ["bare", "farAway", "mouseOnly"]), [],
                    "allowed items are passed over")
            fixture.destroy()
        }

        function test_tabWalkTellsATrap() {
            const fixture = createTemporaryObject(trapFixture, stage)
            waitForRendering(stage)
            const chain = AccessibilityAudit.tabChain(stage)
            compare(labels(chain).map(label => label.split(" ")[0]), ["trap"],
                    "focus never leaves the item that eats Tab")
            const found = AccessibilityAudit.focusProblems(stage)
            // qmllint disable type
            verify(found.some(line => line.startsWith("beyond")
                              && line.endsWith("Tab never reaches it")), found)
            // qmllint enable type
            // Backwards the walk starts before the trap, so it meets both.
            compare(labels(AccessibilityAudit.tabChain(stage, true)).length, 2)
            fixture.destroy()
        }

        function test_namesMustBeWordsOfTheLanguage() {
            const fixture = createTemporaryObject(namesFixture, stage)
            waitForRendering(stage)
            const found = AccessibilityAudit.treeProblems(stage, "en")
            const about = name => found.filter(line => line.startsWith(name + " "))
            compare(about("fine"), [])
            compare(about("dotted").length, 1, found)
            verify(about("dotted")[0].includes("an internal id"), about("dotted"))
            verify(about("ownId")[0].includes("named by its id"), about("ownId"))
            verify(about("chinese")[0].includes("Chinese in the English interface"), about("chinese"))
            verify(about("unnamed")[0].endsWith("no name"), about("unnamed"))
            verify(about("described")[0].includes("description an internal id"), about("described"))

            const chinese = AccessibilityAudit.treeProblems(stage, "zh-Hans")
            verify(chinese.some(line => line.startsWith("fine ")
                                && line.includes("English in the Chinese interface")), chinese)
            verify(!chinese.some(line => line.startsWith("chinese ")), chinese)

            compare(AccessibilityAudit.idLike("diskmap.treemap"), "an internal id (diskmap.treemap)")
            compare(AccessibilityAudit.idLike("userCache"), "an internal id (userCache)")
            compare(AccessibilityAudit.idLike("App Caches"), "")
            compare(AccessibilityAudit.idLike("v2.4"), "")
            compare(AccessibilityAudit.idLike("v2.sidebar"), "an internal id (v2.sidebar)")
            compare(AccessibilityAudit.idLike("7 items cleaned · 6.3 MB moved to the Trash"), "")
            fixture.destroy()
        }

        function test_statesMustMatchTheRole() {
            const fixture = createTemporaryObject(statesFixture, stage)
            waitForRendering(stage)
            const found = AccessibilityAudit.treeProblems(stage, "en")
            const about = name => found.filter(line => line.startsWith(name + " "))
            // Qt marks a check box checkable by its role alone.
            compare(about("uncheckable"), [])
            verify(about("pressedPush")[0].endsWith("pressed without being checkable"), found)
            verify(about("valueless")[0].endsWith("no value"), found)
            verify(found.some(line => line.includes("sibling choices: 0 marked chosen")), found)
            compare(about("toggle"), [])

            const toggle = findChild(fixture, "toggle")
            compare(AccessibilityAudit.switchProblems(toggle, true), [])
            compare(AccessibilityAudit.switchProblems(toggle, false), ["toggle: reads on while off"])
            const push = findChild(fixture, "push")
            compare(AccessibilityAudit.switchProblems(push, false),
                    ["push: not checkable, so on and off read alike"])

            const light = findChild(fixture, "choice.Light")
            const dark = findChild(fixture, "choice.Dark")
            const choices = AccessibilityAudit.choiceProblems([light, dark], 1)
            compare(choices, ["choice.Dark in choices: the current choice, not marked chosen"])
            const progress = AccessibilityAudit.progressProblems(findChild(fixture, "valueless"), 0.4, 0, 1)
            compare(progress, ["valueless: tells no value"])
            fixture.destroy()
        }
    }
}

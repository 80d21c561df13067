import QtQuick
import QtTest
import Corvane
import CorvaneTest

// What a screen reader reads in the status panel, over the panel's sample machine, with the
// toolkit's bridge on a private accessibility bus as beside a running one (the toolkit's buttons
// then name themselves from their text), in both languages: every element is named in words of
// the language, never ids, with states that match their roles; the score reads with its verdict
// and reasons, a card with its value, badge and caption, a row with its value; the process picker
// marks exactly the chosen metric.
Item {
    id: stage
    width: 360
    height: 728

    Component {
        id: panelComponent
        MenuBarPanelView {}
    }

    TestCase {
        name: "MenuBarPanelScreenReader"
        when: windowShown

        // The toolkit's bridge to the accessibility bus is on, as beside a running screen reader.
        function initTestCase() {
            verify(AccessibilityAudit.startEvents(), "assistive technology is on")
            AccessibilityAudit.stopEvents()
        }

        // The sample machine's facts and processes; the panel calls the processor by its
        // abbreviation in both languages.
        readonly property var shownNames: ["Core i7-8650U", "16 GB", "Debian 12", "Firefox", "code",
            "gnome-shell", "corvane", "pipewire", "Intel UHD Graphics 620", "CPU", "RPM"]

        property var panel: null

        function cleanup() {
            if (panel)
                panel.destroy()
            panel = null
            wait(0)
            MenuBarPanelFixture.release()
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function makePanel() {
            panel = panelComponent.createObject(stage, {model: MenuBarPanelFixture.model()})
            verify(panel)
            waitForRendering(panel)
            return panel
        }

        function named(name) {
            const found = findChild(panel, name)
            verify(found, name)
            return found
        }

        function test_thePanelReadsInTheInterfaceLanguage_data() {
            return [{tag: "en", language: "en"}, {tag: "zh-Hans", language: "zh-Hans"}]
        }

        function test_thePanelReadsInTheInterfaceLanguage(data) {
            verify(TestEnvironment.setDefault("app.language", data.language))
            makePanel()
            for (const metric of ["memory", "cpu"]) {
                panel.model.processMetric = metric
                waitForRendering(panel)
                compare(AccessibilityAudit.problems(stage), [], metric)
                compare(AccessibilityAudit.treeProblems(stage.Window.contentItem, data.language,
                                                        shownNames), [], metric)
            }
            // The toolkit's own buttons keep their names once a screen reader is on.
            compare(AccessibilityAudit.describe(named("settingsButton")).name,
                    L10n.string("route.settings"))
            compare(AccessibilityAudit.describe(named("openMonitorButton")).name,
                    L10n.string("menupanel.open_monitor"))
        }

        function test_scoreCardsAndRowsReadWithTheirValues() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            makePanel()
            const score = AccessibilityAudit.describe(named("scoreText"))
            // qmllint disable type
            verify(score.inTree)
            // qmllint enable type
            verify(score.name.startsWith("Health score 72, " + panel.model.header.status + ", "),
                   score.name)
            verify(score.name.endsWith(panel.model.header.subtitle), score.name)

            const cpuCard = panel.model.cards.find(card => card.tab === AppNavigator.CPU)
            const card = AccessibilityAudit.describe(named("card_" + AppNavigator.CPU))
            compare(card.roleName, "Button")
            verify(card.focusable)
            compare(card.name, [cpuCard.title, cpuCard.value, cpuCard.badge, cpuCard.caption]
                               .filter(text => text !== "").join(", "))
            compare(card.description, cpuCard.toolTip)

            const rows = AccessibilityAudit.tree(panel).filter(element => element.roleName === "ListItem")
            compare(rows.length, panel.model.processes.length)
            compare(rows[0].name, panel.model.processes[0].name + ", " + panel.model.processes[0].value)
        }

        function test_thePickerMarksTheChosenMetric() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            makePanel()
            const choices = [named("metric_memory"), named("metric_cpu")]
            panel.model.processMetric = "memory"
            compare(AccessibilityAudit.choiceProblems(choices, 0), [])
            choices[1].clicked()
            compare(panel.model.processMetric, "cpu")
            compare(AccessibilityAudit.choiceProblems(choices, 1), [])
            panel.model.processMetric = "memory"
            compare(AccessibilityAudit.choiceProblems(choices, 0), [])
        }
    }
}

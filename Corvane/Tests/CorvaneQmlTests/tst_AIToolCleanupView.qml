pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// The AI tool cleanup page over the real service with scripted inventories: the card and the
// selection bar of each state, paging a long group, routing scan issues, the confirmation's
// enable rule, a result with 25 failures, stopping the scan when the page goes, and snapshots of
// the idle, scanning, preview, confirmation and result states in both languages and appearances
// at the smallest and a large size.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: pageComponent
        AIToolCleanupView {
            width: stage.width
            height: stage.height
        }
    }

    TestCase {
        name: "AIToolCleanupView"
        // A conversation the fixture names.
        readonly property var shownNames: ["Refactor the billing page"]
        when: windowShown

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            AIToolsFixture.reset(3, 0)
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(0)
            AIToolsFixture.release()
            TestEnvironment.removeDefault("app.language")
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 1100
            stage.height = 720
        }

        function makePage() {
            page = createTemporaryObject(pageComponent, stage, {model: AIToolsFixture.model})
            verify(page)
            return page
        }

        function named(name) {
            const found = findChild(page, name)
            verify(found, name)
            return found
        }

        function scanned() {
            page.model.startNewScan()
            tryVerify(() => AIToolsFixture.phase() === "preview", 10000)
            waitForRendering(stage)
        }

        function stoppedDuringModels() {
            AIToolsFixture.holdModels()
            page.model.startNewScan()
            tryVerify(() => AIToolsFixture.scanHint() === "scan.stage.models", 10000)
        }

        // Saves aitools-<name>-<language>-<appearance>-<size>.png; the page's texts are in its
        // language and the dark page differs from the light one.
        function snapshots(name, prepare) {
            const sizes = [{name: "min", width: 640, height: 500 - 48},
                           {name: "large", width: 1600, height: 1000 - 48}]
            for (const size of sizes) {
                stage.width = size.width
                stage.height = size.height
                for (const language of ["en", "zh-Hans"]) {
                    verify(TestEnvironment.setDefault("app.language", language))
                    if (prepare)
                        prepare()
                    const sampled = []
                    for (const appearance of ["light", "dark"]) {
                        verify(TestEnvironment.setDefault("app.appearance", appearance))
                        waitForRendering(stage)
                        wait(150)
                        const label = [name, language, appearance, size.name].join("-")
                        const image = grabImage(stage)
                        image.save(TestEnvironment.snapshotPath("aitools-" + label + ".png"))
                        compare(TestEnvironment.languageProblems(stage, language, shownNames), [],
                                label + ": texts not in the interface language")
                        sampled.push(String(image.pixel(3, 3)))
                    }
                    verify(sampled[0] !== sampled[1],
                           [name, language, size.name].join("-") + ": the dark page looks like the light one")
                }
            }
            verify(TestEnvironment.setDefault("app.language", "en"))
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 1100
            stage.height = 720
        }

        // Each state of the service as one row: what the card, the preview and the bar show.
        function test_states_data() {
            return [
                {tag: "first visit", reach: "none", card: AIToolCleanupPageModel.StartCard,
                 title: "scan.card.start", preview: false, footer: false},
                {tag: "scanning", reach: "scanning", card: AIToolCleanupPageModel.RunningCard,
                 title: "scan.stage.models", preview: true, footer: false},
                {tag: "stopped", reach: "stopped", card: AIToolCleanupPageModel.ResumeCard,
                 title: "scan.card.resume", preview: true, footer: false},
                {tag: "expired", reach: "expired", card: AIToolCleanupPageModel.RescanCard,
                 title: "scan.card.rescan", preview: true, footer: false},
                {tag: "preview", reach: "preview", card: AIToolCleanupPageModel.NoCard,
                 title: "", preview: true, footer: false},
                {tag: "selected", reach: "selected", card: AIToolCleanupPageModel.NoCard,
                 title: "", preview: true, footer: true},
                {tag: "cleaning", reach: "cleaning", card: AIToolCleanupPageModel.NoCard,
                 title: "", preview: true, footer: true},
            ]
        }

        function test_states(data) {
            makePage()
            switch (data.reach) {
            case "scanning":
                stoppedDuringModels()
                break
            case "stopped":
                stoppedDuringModels()
                page.model.cancelScan()
                break
            case "expired":
                scanned()
                AIToolsFixture.advanceClock(301)
                break
            case "preview":
                scanned()
                break
            case "selected":
                scanned()
                page.model.selectAll()
                break
            case "cleaning":
                scanned()
                page.model.selectAll()
                AIToolsFixture.holdCleaning()
                page.model.requestConfirmation()
                page.model.confirm()
                tryVerify(() => AIToolsFixture.phase() === "cleaning")
                break
            }
            waitForRendering(stage)
            const card = named("aitools.card")
            compare(page.model.card, data.card)
            compare(card.visible, data.card !== AIToolCleanupPageModel.NoCard)
            if (data.title !== "")
                compare(card.title, L10n.string(data.title))
            compare(named("aitools.scroll").visible, data.preview)
            compare(named("aitools.footer").visible, data.footer)
            if (data.reach === "cleaning") {
                verify(named("aitools.footer").running)
                verify(!named("aitools.openCli").enabled)
                AIToolsFixture.releaseCleaning()
                tryVerify(() => AIToolsFixture.phase() === "preview")
            }
            // The rescan action of the header shows only where no card offers a scan.
            if (data.preview && page.model.showsResultHeader)
                compare(named("aitools.scan").visible, data.card === AIToolCleanupPageModel.NoCard)
        }

        function test_aResultWithTwentyFiveFailuresListsTwenty() {
            AIToolsFixture.reset(25, 25)
            makePage()
            scanned()
            page.model.selectAll()
            page.model.requestConfirmation()
            page.model.confirm()
            tryVerify(() => AIToolsFixture.phase() === "preview" && page.model.hasResult)
            waitForRendering(stage)
            const disclosure = named("aitools.failures")
            verify(disclosure.visible)
            compare(disclosure.title, L10n.format("aitools.failures", [25]))
            compare(named("aitools.resultSymbol").symbol, "info.circle")
            disclosure.setOpen(true)
            compare(named("aitools.failureLines").count, 20)
        }

        function test_pagingAListOf95() {
            AIToolsFixture.reset(95, 0)
            makePage()
            scanned()
            mouseClick(named("aitools.details.appData:cache"))
            waitForRendering(stage)
            // A change rebuilds the sections, so each step looks its rows up again.
            const rows = () => named("aitools.rows.appData:cache")
            const more = () => named("aitools.showMore.appData:cache")
            compare(rows().count, 40)
            compare(more().title, L10n.format("aitools.show_more", [55]))
            more().clicked()
            tryCompare(rows(), "count", 80)
            compare(more().title, L10n.format("aitools.show_more", [15]))
            more().clicked()
            tryCompare(rows(), "count", 95)
            verify(!more().visible)
        }

        function test_issuesGoToTheirSections() {
            makePage()
            scanned()
            const sections = page.model.sections
            const conversations = sections.find(section => section.id === "conversations")
            compare(conversations.issues.length, 1)
            compare(conversations.issues[0].code, "conversation_scan_partial")
            compare(page.model.pageIssues.length, 1)
            compare(page.model.pageIssues[0].code, "ai_cleanup_in_use")
            verify(named("aitools.section.conversations").visible)
        }

        function test_confirmEnableRule_data() {
            return [
                {tag: "unchanged", change: "none", enabled: true},
                {tag: "one more selected", change: "more", enabled: false},
                {tag: "one fewer selected", change: "fewer", enabled: false},
                {tag: "a new generation", change: "generation", enabled: false},
                {tag: "expired", change: "expiry", enabled: false},
            ]
        }

        function test_confirmEnableRule(data) {
            makePage()
            scanned()
            page.model.toggleCandidate("cache1000")
            page.model.toggleCandidate("cache1001")
            named("aitools.trash").clicked()
            waitForRendering(stage)
            verify(page.confirmSheet.visible)
            const confirm = named("aitools.confirm")
            verify(confirm.enabled)
            switch (data.change) {
            case "more": page.model.toggleCandidate("cache1002"); break
            case "fewer": page.model.toggleCandidate("cache1001"); break
            case "generation":
                AIToolsFixture.postRefresh()
                tryVerify(() => AIToolsFixture.phase() === "preview")
                page.model.toggleCandidate("cache1000")
                page.model.toggleCandidate("cache1001")
                break
            case "expiry": AIToolsFixture.advanceClock(301); break
            }
            compare(confirm.enabled, data.enabled)
            // A confirmation that went stale stays disabled when the selection comes back.
            if (data.change === "more") {
                page.model.toggleCandidate("cache1002")
                verify(confirm.enabled)
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => !page.confirmSheet.visible)
            compare(AIToolsFixture.executedRuns(), 0)
        }

        // Paths in the confirmation are cut in the middle, never from the left, and stay clear of
        // their sizes; the whole path is what the tip shows and the menu copies.
        function test_confirmationPathsKeepTheirStartAndEnd() {
            stage.width = 640
            stage.height = 452
            makePage()
            scanned()
            page.model.selectAll()
            page.model.requestConfirmation()
            waitForRendering(stage)
            const list = named("aitools.confirmList")
            verify(list.count > 0)
            let cut = 0
            for (let index = 0; index < list.count; ++index) {
                list.positionViewAtIndex(index, ListView.Contain)
                const row = list.itemAtIndex(index)
                const path = findChild(row, "aitools.confirmPath")
                compare(path.elide, Text.ElideMiddle)
                verify(path.text.startsWith("~/"), path.text)
                verify(path.paintedWidth <= path.width + 0.5, path.text)
                cut += path.truncated ? 1 : 0
            }
            verify(cut > 0, "the conversation's long path is cut")
            page.model.cancelConfirmation()
        }

        function test_leavingStopsTheScanButASheetDoesNot() {
            makePage()
            scanned()
            page.model.manage("cli:npm:opencode")
            waitForRendering(stage)
            verify(page.cliSheet.visible)
            AIToolsFixture.closeCliSheet(true)
            verify(AIToolsFixture.isCleaned("cli:npm:opencode"))
            named("aitools.openCli").clicked()
            compare(AIToolsFixture.cliListOpened(), 1)
            stoppedDuringModels()
            page.model.requestConfirmation()
            verify(!AIToolsFixture.journeyStopped())
            page.destroy()
            page = null
            tryVerify(() => AIToolsFixture.journeyStopped())
            makePage()
            compare(page.model.card, AIToolCleanupPageModel.ResumeCard)
        }

        function test_snapshots() {
            makePage()
            snapshots("idle")
            stoppedDuringModels()
            snapshots("scanning")
            AIToolsFixture.release()
            tryVerify(() => AIToolsFixture.phase() === "preview", 10000)
            page.model.toggleExpanded("appData:cache")
            page.model.toggleExpanded("conversations:conversation:claude")
            page.model.toggleExpanded("models:model")
            page.model.toggleCandidate("cache1000")
            snapshots("preview")
            page.model.selectAll()
            page.model.requestConfirmation()
            snapshots("confirm")
            page.model.cancelConfirmation()
            AIToolsFixture.reset(5, 2)
            page.destroy()
            makePage()
            scanned()
            page.model.selectAll()
            page.model.requestConfirmation()
            page.model.confirm()
            tryVerify(() => AIToolsFixture.phase() === "preview" && page.model.hasResult)
            named("aitools.failures").setOpen(true)
            page.model.toggleExpanded("appData:cache")
            page.model.toggleExpanded("conversations:conversation:claude")
            snapshots("result")
        }
    }
}

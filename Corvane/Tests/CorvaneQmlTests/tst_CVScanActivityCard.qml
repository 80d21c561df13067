pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the cards under test live on this stage.
Rectangle {
    id: stage
    width: 900
    height: 760
    color: CVTheme.content

    readonly property var runningStages: [
        {id: "scan.stage.appData", completed: true, partial: false, count: 4},
        {id: "scan.stage.cliData", completed: true, partial: false, count: 2},
        {id: "scan.stage.conversations", completed: false, partial: false},
        {id: "scan.stage.models", completed: false, partial: false},
        {id: "scan.stage.worktrees", completed: false, partial: false}
    ]
    readonly property real runningStart: 1700000000000
    readonly property scanJourney idleJourney: CVScanSupport.journey(
        CVScanStatus.Idle, [{id: "scan.stage.appData", completed: false, partial: false}], "", 0)
    readonly property scanJourney runningJourney: journeyWith(CVScanStatus.Running,
                                                              "scan.stage.models")
    // The running journey's stages in another state, with another active stage or start.
    function journeyWith(status, activeID, startedAt) {
        return CVScanSupport.journey(status, runningStages, activeID || "",
                                     startedAt === undefined ? runningStart : startedAt)
    }

    Component {
        id: clockComponent
        CVScanAnimationClock {}
    }

    Component {
        id: cardComponent
        CVScanActivityCard {
            width: 420
            height: usesCompactLayout ? 96 : 300
            kind: CVScanKind.AITools
            title: "Scan AI tool data"
            detail: "Caches, conversations and models"
            identifier: "aitools.scanCard"
            sceneActive: true
            // The user stays at the window and it is drawn on the graphics card unless a test
            // says otherwise.
            userActive: true
            renderedInSoftware: false
        }
    }

    // One card on its own backdrop, for the snapshots of each state.
    Component {
        id: stateBackdrop
        Rectangle {
            id: backdrop
            property var clock
            property alias card: stateCard
            width: 452
            height: stateCard.height + 32
            color: CVTheme.content
            CVScanActivityCard {
                id: stateCard
                x: 16
                y: 16
                width: 420
                height: usesCompactLayout ? 96 : 300
                clock: backdrop.clock
                sceneActive: true
                userActive: true
                renderedInSoftware: false
            }
        }
    }

    // Each scene in the compact and in the full layout.
    Component {
        id: sceneGallery
        Rectangle {
            id: scenes
            property int kind
            property bool scanning: true
            width: 540
            height: 260
            color: CVTheme.content
            Row {
                x: 16
                y: 16
                spacing: 16
                CVScanVectorArtwork {
                    width: 126; height: 80; compact: true
                    kind: scenes.kind; journey: stage.runningJourney; elapsed: 1.7
                    isScanning: scenes.scanning; isDark: CVTheme.dark
                }
                CVScanVectorArtwork {
                    width: 340; height: 226.67
                    kind: scenes.kind; journey: stage.runningJourney; elapsed: 1.7
                    isScanning: scenes.scanning; isDark: CVTheme.dark
                }
            }
        }
    }

    ComponentTestCase {
        name: "CVScanActivityCard"

        // Colours as drawn: the same to the eight bits of each channel.
        function sameColor(first, second) {
            return String(first) === String(second)
        }

        function cleanup() {
            CVTheme.reduceMotion = false
            TestEnvironment.removeDefault("app.appearance")
            TestEnvironment.removeDefault("app.language")
        }

        function makeCard(properties) {
            const clock = createTemporaryObject(clockComponent, stage)
            const settings = Object.assign({clock: clock}, properties)
            return createTemporaryObject(cardComponent, stage, settings)
        }

        function test_idleInvitesInTheFullLayoutAndMovesSlowly() {
            const card = makeCard({journey: stage.idleJourney})
            verify(card.shown)
            verify(!card.usesCompactLayout)
            compare(card.artworkWidth, CVScanSupport.fullArtworkWidth(420, 300))
            verify(card.animating)
            verify(findChild(card, "frameTimer").running)
            compare(findChild(card, "frameTimer").interval, Math.round(1000 / 24))
            tryVerify(() => card.clock.time() > 0)
            tryVerify(() => card.frameTime > 0)
            compare(card.elapsed, card.frameTime * 0.35)
            verify(!findChild(card, "aitools.scanCard.stop").visible)
            compare(findChild(card, "cardTitle").font.pixelSize, 15)
            // The same journey asked to be compact stands still until the pointer is over it.
            card.compact = true
            verify(card.usesCompactLayout)
            verify(!card.animating)
            verify(!findChild(card, "frameTimer").running)
            mouseMove(card, 20, 20)
            tryVerify(() => card.hovered)
            verify(card.animating)
            verify(card.clock.isRunning())
            compare(CVScanSupport.speedFactor(card.status, false, card.hovered), 0.65)
        }

        function test_runningIsCompactFastAndStoppable() {
            let stops = 0
            const card = makeCard({journey: stage.runningJourney, stoppable: true})
            card.stopRequested.connect(() => stops += 1)
            verify(card.usesCompactLayout)
            compare(card.height, 96)
            compare(card.artworkWidth, 126)
            compare(card.artworkHeight, 80)
            verify(card.animating)
            compare(findChild(card, "frameTimer").interval, Math.round(1000 / 30))
            compare(card.clock.stageID, "scan.stage.models")
            verify(card.clock.isDrivenBy(card.animationOwner))
            const stop = findChild(card, "aitools.scanCard.stop")
            verify(stop.visible)
            compare(stop.text, L10n.string("scan.stop"))
            mouseClick(stop)
            compare(stops, 1)
            card.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(stops, 2)
            compare(findChild(card, "artwork").isScanning, true)
        }

        function test_stoppedStandsStillAndFreezesAnotherCardsClock() {
            const clock = createTemporaryObject(clockComponent, stage)
            const first = createTemporaryObject(cardComponent, stage,
                                                {clock: clock, journey: stage.runningJourney})
            const second = createTemporaryObject(cardComponent, stage,
                                                 {clock: clock, journey: stage.runningJourney, y: 120})
            verify(clock.isRunning())
            verify(clock.isDrivenBy(second.animationOwner))
            // The driving card leaving freezes the clock although the other still shows the run;
            // the other starts it again at its next report and drives it from then on.
            second.visible = false
            verify(!clock.isRunning())
            first.journey = stage.journeyWith(CVScanStatus.Running, "scan.stage.worktrees")
            verify(clock.isRunning())
            verify(clock.isDrivenBy(first.animationOwner))
            // A stopped journey stands still and freezes the clock.
            first.journey = stage.journeyWith(CVScanStatus.Stopped, "scan.stage.models")
            verify(first.usesCompactLayout)
            verify(!first.animating)
            verify(!findChild(first, "frameTimer").running)
            verify(!clock.isRunning())
            const banked = clock.time()
            wait(50)
            compare(clock.time(), banked)
        }

        function test_finishedCardsFollowTheirLayout() {
            for (const status of [CVScanStatus.Complete, CVScanStatus.Partial]) {
                const full = makeCard({journey: stage.journeyWith(status, undefined)})
                verify(!full.usesCompactLayout, status)
                verify(full.animating, status)
                compare(full.clock.stageID, "", "no stage was seen active by this clock")
                const compact = makeCard({journey: stage.journeyWith(status, undefined),
                                          compact: true})
                verify(!compact.animating, status)
                const forced = makeCard({journey: stage.journeyWith(status, undefined),
                                         activeOverride: true})
                verify(forced.usesCompactLayout, status)
                verify(forced.animating, status)
                compare(findChild(forced, "artwork").isScanning, true)
            }
        }

        function test_reducedMotionStopsTheAnimation() {
            const card = makeCard({journey: stage.runningJourney})
            verify(card.animating)
            CVTheme.reduceMotion = true
            verify(!card.animating)
            verify(!findChild(card, "frameTimer").running)
            verify(!card.clock.isRunning())
            compare(card.elapsed, 0)
            const artwork = findChild(card, "artwork")
            compare(artwork.elapsed, 0)
            verify(artwork.reduceMotion)
            // Layout and texts stay as they were.
            verify(card.usesCompactLayout)
            compare(findChild(card, "cardTitle").text, "Scan AI tool data")
            // Nothing asks the still artwork for new frames.
            waitForRendering(card)
            const painted = artwork.paintCount
            wait(150)
            compare(artwork.paintCount, painted)
            CVTheme.reduceMotion = false
            verify(card.animating)
        }

        function test_leavingTheActiveSceneStopsTheAnimation() {
            const card = makeCard({journey: stage.runningJourney})
            card.sceneActive = false
            verify(!card.animating)
            verify(!card.clock.isRunning())
            card.sceneActive = true
            verify(card.clock.isRunning())
        }

        function test_anArtworkThatCannotBeSeenStopsTheAnimation() {
            const card = makeCard({journey: stage.runningJourney})
            const artwork = findChild(card, "artwork")
            verify(artwork.onScreen)
            verify(card.animating)
            card.visible = false
            verify(!artwork.onScreen)
            verify(!card.animating)
            verify(!findChild(card, "frameTimer").running)
            verify(!card.clock.isRunning())
            card.visible = true
            verify(card.animating)
            verify(card.clock.isRunning())
        }

        function test_leftAloneTheArtworkRestsAtTheEndOfItsCycleAndMovesOnFromThere() {
            const card = makeCard({journey: stage.idleJourney})
            const timer = findChild(card, "frameTimer")
            const artwork = findChild(card, "artwork")
            mouseMove(stage, stage.width - 4, stage.height - 4)
            tryVerify(() => !card.hovered)
            tryVerify(() => card.frameTime > 0)
            card.userActive = false
            verify(card.holdsStill)
            // The AI tools card rests between two flights, at a whole number of 1.35 s steps.
            const rest = card.restTime
            verify(rest >= card.frameTime)
            compare(Math.abs(rest * 0.35 / 1.35 - Math.round(rest * 0.35 / 1.35)) < 1e-6, true)
            tryVerify(() => card.resting, 10000)
            compare(card.frameTime, rest)
            compare(card.elapsed, rest * 0.35)
            verify(!timer.running)
            verify(!card.clock.isRunning())
            // A frame asked for before the rest may still land; after it, nothing is painted.
            wait(100)
            const paints = artwork.paintCount
            wait(200)
            compare(artwork.paintCount, paints)
            compare(card.clock.time(), rest)
            // The user comes back: the artwork moves on from its rest.
            card.userActive = true
            verify(!card.resting)
            verify(timer.running)
            verify(card.clock.isRunning())
            verify(card.clock.time() >= rest)
            verify(card.clock.time() < rest + 0.1)
        }

        function test_aScanKeepsMovingAtFullRateWhenLeftAlone() {
            const card = makeCard({journey: stage.runningJourney})
            card.userActive = false
            card.renderedInSoftware = true
            verify(!card.holdsStill)
            verify(findChild(card, "frameTimer").running)
            compare(findChild(card, "frameTimer").interval, Math.round(1000 / 30))
            // Once it ends, the idle card draws half as often in software, then rests.
            card.journey = stage.journeyWith(CVScanStatus.Complete, "")
            verify(card.holdsStill)
            compare(findChild(card, "frameTimer").interval, Math.round(1000 / 12))
            tryVerify(() => card.resting, 10000)
            // The pointer comes over the card at rest: it moves on to the rest at hover speed.
            mouseMove(card, 20, 20)
            tryVerify(() => card.hovered)
            verify(!card.resting)
            const hoverRest = card.restTime
            compare(Math.abs(hoverRest * 0.65 / 1.35 - Math.round(hoverRest * 0.65 / 1.35)) < 1e-6,
                    true)
            tryVerify(() => card.resting, 10000)
            compare(card.elapsed, hoverRest * 0.65)
        }

        function test_aNewRunStartsTheArtworkFromZero() {
            const card = makeCard({journey: stage.runningJourney})
            tryVerify(() => card.clock.time() > 0.05)
            const next = stage.journeyWith(CVScanStatus.Running, undefined,
                                           stage.runningJourney.startedAt + 60000)
            card.journey = next
            verify(card.clock.time() < 0.05)
            compare(card.clock.stageID, "")
        }

        function test_aStillArtworkRepaintsItsLabelsInANewLanguage() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            CVTheme.reduceMotion = true
            const card = makeCard({journey: stage.idleJourney})
            const artwork = findChild(card, "artwork")
            compare(artwork.shape("slot.0.label").text, "Apps")
            waitForRendering(card)
            const painted = artwork.paintCount
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            tryVerify(() => artwork.paintCount > painted)
            compare(artwork.shape("slot.0.label").text, "应用")
        }

        function test_anActionMakesTheCardAButtonWithItsTexts() {
            let presses = 0
            const card = makeCard({journey: stage.idleJourney, detail: "", actionable: true})
            card.activated.connect(() => presses += 1)
            verify(!findChild(card, "cardDetail").visible)
            compare(card.Accessible.description, "")
            compare(card.Accessible.name, "Scan AI tool data")
            mouseMove(card, 40, 40)
            tryVerify(() => card.hovered)
            verify(sameColor(findChild(card, "cardBackground").color, CVTheme.surfaceInset))
            mouseClick(card, 40, 40)
            compare(presses, 1)
            compare(card.objectName, "aitools.scanCard")
        }

        function test_increasedContrastDrawsAHeavierBorder() {
            const card = makeCard({journey: stage.idleJourney})
            const background = findChild(card, "cardBackground")
            compare(background.border.width, 0.5)
            verify(sameColor(background.border.color, CVTheme.subtleBorder))
            card.increasedContrast = true
            compare(background.border.width, 1.5)
            verify(sameColor(background.border.color, CVTheme.border))
        }

        function test_snapshotsOfEveryState() {
            const states = [
                {name: "idle", kind: CVScanKind.Cleanup, journey: stage.idleJourney,
                 title: "Find what can be cleaned", detail: "Caches, logs, leftovers and more"},
                {name: "running", kind: CVScanKind.AITools, journey: stage.runningJourney,
                 title: "Reading models", detail: "~/.ollama/models", stoppable: true},
                {name: "stopped", kind: CVScanKind.Software,
                 journey: stage.journeyWith(CVScanStatus.Stopped, "scan.stage.models"),
                 title: "Scan stopped", detail: "Resume to read the rest"},
                {name: "partial", kind: CVScanKind.Cleanup,
                 journey: stage.journeyWith(CVScanStatus.Partial, undefined),
                 title: "Some folders could not be read", detail: "3.1 GB found so far"},
                {name: "complete", kind: CVScanKind.Disk,
                 journey: stage.journeyWith(CVScanStatus.Complete, undefined),
                 title: "12.4 GB can be freed", detail: "Scanned 15 categories"}
            ]
            for (const state of states) {
                const clock = createTemporaryObject(clockComponent, stage)
                const backdrop = createTemporaryObject(stateBackdrop, stage, {clock: clock})
                const card = backdrop.card
                card.kind = state.kind
                card.title = state.title
                card.detail = state.detail
                card.identifier = state.name
                card.journey = state.journey
                card.stoppable = state.stoppable === true
                compare(card.status, state.journey.status)
                saveSnapshots(backdrop, "scan-activity-card-" + state.name)
            }
        }

        function test_snapshotsOfEveryScene() {
            const kinds = {cleanup: CVScanKind.Cleanup, aiTools: CVScanKind.AITools,
                           disk: CVScanKind.Disk, software: CVScanKind.Software}
            for (const name in kinds) {
                const gallery = createTemporaryObject(sceneGallery, stage, {kind: kinds[name]})
                saveSnapshots(gallery, "scan-artwork-" + name)
            }
        }
    }
}

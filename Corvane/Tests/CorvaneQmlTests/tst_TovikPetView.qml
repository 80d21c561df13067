// The pet view's timeline and cape stop while the application is inactive or the window hidden
// (a visibility report stands in for the window system) and resume at the current phase; the
// eyes follow the pointer only for a live, undimmed pet of at least 48 points; dimming fades and
// greys the pet; the hit shape covers the body only; a still pet is drawn once, and one that stops
// being live blinks no more.
import QtQuick
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the pets under test live on this stage.
Item {
    id: stage
    width: 400
    height: 400

    TestCase {
        id: testCase
        name: "TovikPetView"
        when: windowShown

        Component {
            id: fakeClock
            QtObject {
                property real time: 788000000
                function now() { return time }
            }
        }

        Component {
            id: petComponent
            TovikPetView {
                property int taps: 0
                width: implicitWidth
                height: implicitHeight
                applicationActive: true
                onTap: taps += 1
            }
        }

        function makePet(properties) {
            const clock = createTemporaryObject(fakeClock, stage)
            const pet = createTemporaryObject(petComponent, stage,
                                              Object.assign({clock: clock}, properties))
            verify(pet)
            return pet
        }

        function artwork(pet) {
            const found = findChild(pet, "petArtwork")
            verify(found, "the built-in body")
            return found
        }

        function report(pet, visible) {
            findChild(pet, "petVisibility").visibilityReported(visible)
        }

        function test_theTimelineStopsWhileInactiveOrHiddenAndResumesAtTheCurrentPhase() {
            const pet = makePet({size: 92, mood: "talk"})
            const body = artwork(pet)
            const timeline = findChild(pet, "petTimeline")
            verify(pet.live)
            verify(timeline.running)
            compare(timeline.interval, 34)
            for (let frame = 0; frame < 3; ++frame) {
                pet.clock.time += 1 / 30
                const count = body.frameCount
                tryVerify(() => body.frameCount > count)
                compare(body.frameTime, pet.clock.time)
            }

            // The application resigns active: the pet freezes in its last pose.
            pet.applicationActive = false
            verify(!pet.live)
            verify(!timeline.running)
            const frozen = body.frameCount
            const frozenTime = body.frameTime
            pet.clock.time += 100
            wait(120)
            compare(body.frameCount, frozen)
            compare(body.frameTime, frozenTime)

            // Active again: on at once, at the phase of the current time.
            pet.applicationActive = true
            verify(timeline.running)
            tryCompare(body, "frameTime", pet.clock.time)
            verify(body.frameCount > frozen)

            // A hidden window stops it the same way, until it is reported visible.
            report(pet, false)
            verify(!pet.live)
            verify(!timeline.running)
            const hidden = body.frameCount
            pet.clock.time += 50
            wait(120)
            compare(body.frameCount, hidden)
            report(pet, true)
            verify(pet.live)
            tryCompare(body, "frameTime", pet.clock.time)
        }

        function test_aStillPetIsDrawnOnceAtTheCurrentTime() {
            const pet = makePet({size: 70, animates: false})
            const body = artwork(pet)
            verify(!pet.live)
            verify(!findChild(pet, "petTimeline").running)
            compare(body.frameCount, 1)
            compare(body.frameTime, pet.clock.time)
            pet.clock.time += 5
            wait(120)
            compare(body.frameCount, 1)
        }

        function test_aPetThatIsNoLongerLiveStopsBlinking() {
            // The fake clock stands still, so only blinks (one every 2.4 to 3.6 s) repaint a pet.
            const live = makePet({size: 70})
            const held = makePet({size: 70})
            held.animates = false
            verify(!held.live)
            tryVerify(() => artwork(live).paintCount > 0 && artwork(held).paintCount > 0)
            wait(200)
            const livePaints = artwork(live).paintCount
            const heldPaints = artwork(held).paintCount
            wait(4000)
            verify(artwork(live).paintCount > livePaints, "the live pet blinked")
            compare(artwork(held).paintCount, heldPaints)
        }

        function test_theEyesFollowThePointerOnlyForALiveUndimmedPetOf48Points() {
            const pet = makePet({size: 47, tracksLook: true})
            const host = findChild(pet, "petTrackingHost")
            verify(!pet.lookEnabled)
            verify(!host.active)
            pet.size = 48
            verify(pet.lookEnabled)
            verify(host.active)
            compare(host.item.petSize, 48)
            pet.dimmed = true
            verify(!host.active, "dimmed")
            pet.dimmed = false
            pet.applicationActive = false
            verify(!host.active, "inactive")
            pet.applicationActive = true
            pet.tracksLook = false
            verify(!host.active, "not asked")
        }

        function test_dimmingFadesAndGreysThePetOverAFifthOfASecond() {
            const pet = makePet({size: 92})
            const body = artwork(pet)
            pet.dimmed = true
            verify(pet.opacity > 0.78, "animated, not at once")
            tryCompare(pet, "opacity", 0.78, 1000)
            tryCompare(body, "saturation", 0.12, 1000)
            verify(pet.live, "dimming never pauses the pet")
            pet.dimmed = false
            tryCompare(pet, "opacity", 1, 1000)
            tryCompare(body, "saturation", 1, 1000)
        }

        function test_theHitShapeCoversTheBodyOnly() {
            const pet = makePet({size: 100, showsOnlineDot: true})
            waitForRendering(pet)
            // The body: 6 to 106 across, down to 105.
            mouseClick(pet, 8, 4)
            compare(pet.taps, 1)
            mouseClick(pet, 104, 100)
            compare(pet.taps, 2)
            mouseClick(pet, 3, 50)
            mouseClick(pet, 109, 50)
            mouseClick(pet, 50, 110)
            compare(pet.taps, 2, "margins and the space below the feet")
            const dot = findChild(pet, "petOnlineDot")
            verify(dot.visible)
            compare(dot.width, 10)
            compare(dot.x, (pet.width - 10) / 2 + 35)
        }

        function test_theSleepingPetClosesItsEyesAndLooksAhead() {
            const pet = makePet({size: 92, mood: "sleep"})
            const body = artwork(pet)
            verify(body.isBlink)
            compare(body.lookVector, Qt.point(0, 0))
            compare(Object.keys(body.shape("eye.left.iris")).length, 0)
            compare(body.shape("knight").opacity, 0.82)
            pet.mood = "idle"
            verify(Object.keys(body.shape("eye.left.iris")).length > 0)
            compare(body.shape("knight").opacity, 1)
        }
    }
}

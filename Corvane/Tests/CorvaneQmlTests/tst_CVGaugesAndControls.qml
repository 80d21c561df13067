import QtQuick
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the components under test live on this stage.
Rectangle {
    id: stage
    width: 640
    height: 480
    color: CVTheme.content

    Component {
        id: barComponent
        CVProgressBar { width: 200; height: 6; tint: CVTheme.accent }
    }

    Component {
        id: ringComponent
        CVRing { x: 20; y: 20; size: 80; lineWidth: 8; tint: "#ff0000"; center: "42%"; caption: "CPU" }
    }

    Component {
        id: checkboxComponent
        Item {
            property alias checkbox: checkbox
            property alias labelText: labelText
            width: 300
            height: 40
            CVCheckbox {
                id: checkbox
                title: "Select caches"
                Text { id: labelText; text: "Caches"; font.pixelSize: 13; color: CVTheme.label }
            }
        }
    }

    Component {
        id: emptyCheckbox
        CVCheckbox { title: "Nothing drawn" }
    }

    Component {
        id: ownedCheckbox
        Item {
            property bool chosen: false
            property alias checkbox: checkbox
            width: 200
            height: 40
            CVCheckbox {
                id: checkbox
                title: "Owned"
                isOn: parent.chosen
                onToggled: on => parent.chosen = on
            }
        }
    }

    Component {
        id: processComponent
        CVProcessRow { width: 300; name: "kworker"; detail: "PID 42"; value: "12%" }
    }

    Component {
        id: splitComponent
        CVEqualSplit {
            width: 400
            spacing: 10
            leftContent: Rectangle { height: 30; color: "red" }
            rightContent: Rectangle { height: 90; color: "blue" }
        }
    }

    Component {
        id: gallery
        Rectangle {
            width: 480
            height: 340
            color: CVTheme.content
            Column {
                x: 20
                y: 16
                width: 440
                spacing: 14
                Row {
                    spacing: 24
                    CVRing { size: 80; lineWidth: 8; progress: 0.62; tint: CVTheme.accent; center: "62%"; caption: "CPU" }
                    CVRing { size: 80; lineWidth: 8; progress: 0.25; tint: CVTheme.warning; center: "25%"; caption: "Memory" }
                    CVRing { size: 80; lineWidth: 8; progress: 0; tint: CVTheme.success; center: "0%"; caption: "Disk" }
                }
                CVProgressBar { width: parent.width; height: 6; progress: 0.4; tint: CVTheme.accent }
                CVProgressBar { width: parent.width; height: 10; progress: 0.85; tint: CVTheme.danger }
                Row {
                    spacing: 20
                    CVCheckbox { title: "On"; isOn: true; Text { text: "Checked"; font.pixelSize: 13; color: CVTheme.label } }
                    CVCheckbox { title: "Off"; Text { text: "Unchecked"; font.pixelSize: 13; color: CVTheme.label } }
                    CVCheckbox { title: "Partial"; isPartial: true; Text { text: "Partly"; font.pixelSize: 13; color: CVTheme.label } }
                    CVCheckbox { title: "Disabled"; enabled: false; isOn: true; Text { text: "Disabled"; font.pixelSize: 13; color: CVTheme.secondary } }
                }
                CVProcessRow { width: parent.width; name: "firefox-esr"; detail: "PID 2231"; value: "23.4%" }
                CVProcessRow { width: parent.width; name: "a-process-with-a-very-long-name-that-does-not-fit-anywhere-at-all"; detail: ""; value: "1.2 GB" }
                CVEqualSplit {
                    width: parent.width
                    spacing: 10
                    leftContent: CVCard { padding: 10; Text { text: "Short"; color: CVTheme.label } }
                    rightContent: CVCard { padding: 10; Column { Text { text: "Taller"; color: CVTheme.label } Text { text: "column"; color: CVTheme.label } } }
                }
            }
        }
    }

    ComponentTestCase {
        name: "CVGaugesAndControls"

        function test_progressBarClampsItsFraction_data() {
            return [
                {tag: "below zero", progress: -0.2, width: 0},
                {tag: "a quarter", progress: 0.25, width: 50},
                {tag: "past full", progress: 1.7, width: 200},
                {tag: "not a number", progress: NaN, width: 200},
            ]
        }

        function test_progressBarClampsItsFraction(data) {
            const bar = createTemporaryObject(barComponent, stage, {progress: data.progress})
            compare(findChild(bar, "barFill").width, data.width)
            compare(findChild(bar, "barTrack").width, 200)
            compare(findChild(bar, "barTrack").color, CVTheme.surfaceInset)
            compare(bar.height, 6)
        }

        function test_ringDrawsItsArcFromTwelveOClockClockwise() {
            const ring = createTemporaryObject(ringComponent, stage, {progress: 0})
            waitForRendering(ring)
            const canvas = findChild(ring, "ringCanvas")
            // Points on the circle 2 points inside its outline, in the ring's square (grabImage
            // takes items placed on the stage).
            const at = degrees => [Math.round(40 + 38 * Math.sin(degrees * Math.PI / 180)),
                                   Math.round(40 - 38 * Math.cos(degrees * Math.PI / 180))]
            const isTint = (image, point) => Qt.colorEqual(image.pixel(point[0], point[1]), "#ff0000")
            let image = grabImage(ring)
            for (const degrees of [0, 45, 90, 180, 270])
                verify(!isTint(image, at(degrees)), "track only at " + degrees)
            ring.progress = 0.25
            image = grabImage(ring)
            verify(isTint(image, at(10)) && isTint(image, at(45)) && isTint(image, at(80)))
            verify(!isTint(image, at(135)) && !isTint(image, at(180)))
            verify(!isTint(image, at(-20)), "nothing counter-clockwise of twelve")
            ring.progress = 1.4
            image = grabImage(ring)
            for (const degrees of [0, 45, 90, 180, 270, 350])
                verify(isTint(image, at(degrees)), "full circle at " + degrees)
            compare(canvas.width, 88)
        }

        function test_aClickAnywhereOnTheCheckboxTogglesItOnce() {
            const box = createTemporaryObject(checkboxComponent, stage)
            const checkbox = box.checkbox
            verify(!checkbox.isOn)
            mouseClick(box.labelText)
            verify(checkbox.isOn)
            // The gap between box and label.
            mouseClick(checkbox, 31, checkbox.height / 2)
            verify(!checkbox.isOn)
            mouseClick(findChild(checkbox, "checkboxBox"))
            verify(checkbox.isOn)
            compare(checkbox.Accessible.name, "Select caches")
            compare(checkbox.Accessible.role, Accessible.CheckBox)
            verify(checkbox.Accessible.checked)
        }

        function test_aPartlyOnCheckboxShowsItsMarkAndTurnsOnWhenClicked() {
            const box = createTemporaryObject(checkboxComponent, stage)
            const checkbox = box.checkbox
            const mark = findChild(checkbox, "checkboxPartialMark")
            verify(!mark.visible)
            checkbox.isPartial = true
            verify(mark.visible)
            compare(findChild(checkbox, "checkboxBox").color, CVTheme.accent)
            verify(checkbox.Accessible.checkStateMixed)
            verify(!checkbox.Accessible.checked)
            mouseClick(box.labelText)
            verify(checkbox.isOn)
            verify(!mark.visible, "the tick takes the mark's place")
            verify(!checkbox.Accessible.checkStateMixed)
        }

        function test_aDisabledCheckboxDoesNotToggle() {
            const box = createTemporaryObject(checkboxComponent, stage)
            box.enabled = false
            mouseClick(box.labelText)
            verify(!box.checkbox.isOn)
            box.checkbox.toggle()
            verify(!box.checkbox.isOn)
            verify(!box.checkbox.enabled)
        }

        function test_anEmptyCheckboxStillOffersItsClickArea() {
            const checkbox = createTemporaryObject(emptyCheckbox, stage)
            verify(checkbox.width >= 28)
            verify(checkbox.height >= 28)
            mouseClick(checkbox, 2, 2)
            verify(checkbox.isOn)
        }

        function test_aCheckboxWritesThroughItsOwnersState() {
            const box = createTemporaryObject(ownedCheckbox, stage)
            mouseClick(box.checkbox)
            verify(box.chosen)
            box.chosen = false
            verify(!box.checkbox.isOn, "the binding survives the click")
        }

        function test_processRowDetailAndTruncation() {
            const row = createTemporaryObject(processComponent, stage)
            verify(findChild(row, "processDetail").visible)
            row.detail = ""
            verify(!findChild(row, "processDetail").visible)
            row.name = "a-process-name-that-is-far-too-long-to-fit-in-three-hundred-points-at-all"
            verify(findChild(row, "processName").truncated)
            const value = findChild(row, "processValue")
            verify(value.width >= 56)
            compare(value.x + value.width, row.width)
        }

        function test_equalSplitSharesWidthAndTheTallerHeight() {
            const split = createTemporaryObject(splitComponent, stage)
            const left = findChild(split, "leftColumn")
            const right = findChild(split, "rightColumn")
            compare(left.width, 195)
            compare(right.width, 195)
            compare(right.x, 205)
            compare(left.height, 90)
            compare(right.height, 90)
            compare(split.height, 90)
            // The short column's content keeps its height at the top.
            compare(left.children[0].height, 30)
            compare(left.children[0].y, 0)
            compare(left.children[0].width, 195)
        }

        function test_snapshots() {
            saveSnapshots(createTemporaryObject(gallery, stage), "gauges-controls")
        }
    }
}

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the strips under test live on this stage.
Rectangle {
    id: stage
    width: 1600
    height: 200
    color: CVTheme.content

    Component {
        id: stripComponent
        WorkbenchLiveReadings {
            width: 900
            readings: LiveReadingsFixture.model
        }
    }

    Component {
        id: ownStripComponent
        WorkbenchLiveReadings {
            width: 900
        }
    }

    // The strip on the page's background with the page's padding, as the health page shows it.
    Component {
        id: backdropComponent
        Rectangle {
            property alias strip: backdropStrip
            property real stripWidth: 900
            width: stripWidth + 48
            height: backdropStrip.height + 48
            color: CVTheme.content
            WorkbenchLiveReadings {
                id: backdropStrip
                x: 24
                y: 24
                width: parent.stripWidth
                readings: LiveReadingsFixture.model
            }
        }
    }

    ComponentTestCase {
        id: testCase
        name: "WorkbenchLiveReadings"

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            LiveReadingsFixture.reset(2000)
        }

        function cleanup() {
            TestEnvironment.removeDefault("app.appearance")
            verify(TestEnvironment.setDefault("app.language", "en"))
        }

        function cell(strip, name) {
            return findChild(strip, "reading." + name)
        }

        function valueOf(strip, name) {
            return findChild(cell(strip, name), "readingValue").text
        }

        function titleOf(strip, name) {
            return findChild(cell(strip, name), "readingTitle").text
        }

        function test_showsTheLatestSnapshot() {
            const strip = createTemporaryObject(stripComponent, stage)
            compare(strip.height, 64)
            compare(valueOf(strip, "cpu"), "No reading", "nothing read yet")
            LiveReadingsFixture.publishSample()
            compare(valueOf(strip, "cpu"), "37%")
            compare(valueOf(strip, "memory"), "8.0 / 16 GB")
            compare(valueOf(strip, "disk"), "120 GB", "the root volume, though listed second")
            compare(valueOf(strip, "network"), "2.0 KB/s")
            compare(titleOf(strip, "cpu"), "CPU")
            compare(titleOf(strip, "memory"), "Memory")
            compare(titleOf(strip, "disk"), "Free Disk")
            compare(titleOf(strip, "network"), "Network")
            // Four equal cells between three dividers.
            for (const name of ["cpu", "memory", "disk", "network"])
                compare(cell(strip, name).width, (900 - 3) / 4, name)
            compare(cell(strip, "cpu").Accessible.name, "CPU, 37%")
            compare(cell(strip, "network").Accessible.role, Accessible.StaticText)
        }

        function test_compactBelow760Points() {
            const strip = createTemporaryObject(stripComponent, stage, {width: 759})
            LiveReadingsFixture.publishSample()
            verify(strip.compact)
            let memory = cell(strip, "memory")
            verify(!findChild(memory, "readingSymbol").visible)
            compare(findChild(memory, "readingValue").font.pixelSize, 16)
            compare(findChild(memory, "readingTitle").mapToItem(memory, 0, 0).x, 10)

            strip.width = 760
            verify(!strip.compact)
            memory = cell(strip, "memory")
            verify(findChild(memory, "readingSymbol").visible)
            compare(findChild(memory, "readingValue").font.pixelSize, 20)
            compare(findChild(memory, "readingSymbol").mapToItem(memory, 0, 0).x, 14)
        }

        function test_aReadingThatStopsArrivingTurnsIntoThePlaceholder() {
            const strip = createTemporaryObject(stripComponent, stage)
            LiveReadingsFixture.publishSample()
            compare(valueOf(strip, "cpu"), "37%")
            // Nothing more is published; the two-second rebuild notices the stale readings.
            LiveReadingsFixture.advanceClock(4)
            compare(valueOf(strip, "cpu"), "37%", "not before the next rebuild")
            tryCompare(findChild(cell(strip, "cpu"), "readingValue"), "text", "No reading", 2500)
            compare(valueOf(strip, "memory"), "No reading")
            compare(valueOf(strip, "network"), "No reading")
            compare(valueOf(strip, "disk"), "120 GB", "the volumes stay fresh for 15 seconds")
        }

        function test_aLanguageChangeRetitlesTheStrip() {
            const strip = createTemporaryObject(stripComponent, stage)
            LiveReadingsFixture.publishSample()
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            compare(titleOf(strip, "memory"), "内存")
            compare(titleOf(strip, "disk"), "磁盘可用")
            compare(titleOf(strip, "network"), "网络")
            compare(titleOf(strip, "cpu"), "CPU")
            compare(valueOf(strip, "memory"), "8.0 / 16 GB")
        }

        function test_withoutReadingsGivenItFollowsTheSharedMonitor() {
            const strip = createTemporaryObject(ownStripComponent, stage)
            verify(strip.readings !== null)
            verify(cell(strip, "cpu") !== null)
            compare(titleOf(strip, "cpu"), "CPU")
        }

        // Pictures of the strip with readings and with stale ones, at the narrowest width a
        // window of the smallest size offers and at a large one, in both languages and
        // appearances.
        function test_snapshots() {
            for (const size of [{name: "min", width: 592}, {name: "large", width: 1400}]) {
                for (const state of ["fresh", "stale"]) {
                    inEachLanguage(language => {
                        LiveReadingsFixture.reset(state === "fresh" ? 60000 : 10)
                        const backdrop = createTemporaryObject(backdropComponent, stage,
                                                               {stripWidth: size.width})
                        LiveReadingsFixture.publishSample()
                        if (state === "stale") {
                            LiveReadingsFixture.advanceClock(20)
                            tryCompare(findChild(cell(backdrop.strip, "cpu"), "readingValue"),
                                       "text", language === "en" ? "No reading" : "暂无读数")
                        }
                        compare(backdrop.strip.compact, size.name === "min")
                        for (const name of ["cpu", "memory", "disk", "network"]) {
                            const value = findChild(cell(backdrop.strip, name), "readingValue")
                            verify(!value.truncated, [name, size.name, language].join(" "))
                        }
                        saveSnapshots(backdrop, ["live-readings", state, language,
                                                 size.name].join("-"))
                    })
                }
            }
        }
    }
}

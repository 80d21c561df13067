pragma ComponentBehavior: Bound

import QtQuick
import Corvane
import CorvaneTest

// What a screen reader is told on the disk map, in both languages, over a real disk map model
// walking a fixture home: before the scan, the map, the list and the information popover; names
// are words of the interface language (the fixture's file names aside), never ids; tiles read as
// name and size, the scope pills and Map/List as choices with the current one checked.
Item {
    id: stage
    width: 1100
    height: 720

    Component {
        id: pageComponent
        DiskMapView {
            width: stage.width
            height: stage.height
        }
    }

    ComponentTestCase {
        name: "DiskMapAccessibility"
        // qmllint disable type
        shownNames: ["home", "Videos", "Documents", "Music", "Notes", "Projects",
            "app", "src", "build", "archive.zip", "song.flac", "notes.txt", "report.pdf", "app.bin",
            "main.cpp", "Debian GNU/Linux"].concat(DiskMapFixture.videoNames())
        // qmllint enable type

        property var page: null

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(0)
            DiskMapFixture.release()
            TestEnvironment.removeDefault("app.language")
            TestEnvironment.removeDefault("app.appearance")
        }

        function read(language, state) {
            waitForRendering(stage)
            compare(AccessibilityAudit.problems(stage), [], language + " " + state)
            compare(AccessibilityAudit.treeProblems(stage.Window.contentItem, language, shownNames), [],
                    language + " " + state)
        }

        function test_everyStateReadsInTheInterfaceLanguage() {
            inEachLanguage(language => {
                DiskMapFixture.reset()
                page = createTemporaryObject(pageComponent, stage, {model: DiskMapFixture.model})
                read(language, "first visit")
                page.model.startScan()
                tryVerify(() => page.model.hasCurrent && !page.model.isScanning, 10000)
                read(language, "map")

                const treemap = AccessibilityAudit.describe(findChild(page, "diskmap.treemap"))
                compare(treemap.name, L10n.string("diskmap.a11y.map"))
                compare(AccessibilityAudit.idLike(treemap.name), "")
                const tile = findChild(page, "tile:" + DiskMapFixture.path("archive.zip"))
                const tileFacts = AccessibilityAudit.describe(tile)
                compare(tileFacts.roleName, "Button")
                verify(tileFacts.name.startsWith("archive.zip, "), tileFacts.name)
                verify(tileFacts.name.indexOf(tile.sizeText) > 0, tileFacts.name + " holds no size")
                const pills = ["wholeDisk", "home", "custom"].map(kind => findChild(page, "diskmap.scope." + kind))
                compare(AccessibilityAudit.choiceProblems(pills, 1), [], "the Home pill is the current choice")
                const modes = ["map", "list"].map(mode => findChild(page, "diskmap.mode." + mode))
                compare(AccessibilityAudit.choiceProblems(modes, 0), [])
                verify(AccessibilityAudit.describe(findChild(page, "diskmap.volumeMenu")).name !== "",
                       "the volume button has a name")

                page.model.mode = DiskMapMode.List
                read(language, "list")
                compare(AccessibilityAudit.choiceProblems(modes, 1), [])
                page.model.mode = DiskMapMode.Map
                page.model.showsInfo = true
                tryVerify(() => findChild(page, "diskmap.infoPopover").opened)
                read(language, "popover")
                // The popover's own node, where the focus lands, says what it is.
                const popover = findChild(page, "diskmap.infoPopover")
                const frame = AccessibilityAudit.describe(popover.contentItem.parent)
                compare(frame.roleName, "Dialog")
                compare(frame.name, L10n.string("diskmap.about"))
                page.model.showsInfo = false

                page.destroy()
                page = null
                wait(0)
                DiskMapFixture.release()
            })
        }
    }
}

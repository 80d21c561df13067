pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane
import CorvaneTest

// The disk map page over a real disk map model walking a fixture home: the first visit shows the
// full card and scans nothing; the map after a scan, drilling in, map and list, the tooltip
// following the pointer over the tiles, the space bar's preview, the folder chooser, the refresh
// command during a scan and a return to the page; snapshots of the map, the list, the pinned strip
// and the popover in both languages and appearances at the smallest and a large size.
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

    TextMetrics {
        id: metrics
    }

    ComponentTestCase {
        name: "DiskMapView"
        // Folders of the fixture home.
        // qmllint disable type
        shownNames: ["home", "Videos", "Documents", "Music", "Notes", "Projects",
            "app", "src", "build", "Holiday in the mountains, summer 2023, the final cut.mkv"]
            .concat(DiskMapFixture.longFolders.split("/"))
        // qmllint enable type

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            DiskMapFixture.reset()
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            // The page goes before its model, as in the application.
            wait(0)
            DiskMapFixture.release()
            TestEnvironment.removeDefault("app.language")
            TestEnvironment.removeDefault("app.appearance")
            stage.width = 1100
            stage.height = 720
        }

        function makePage() {
            page = createTemporaryObject(pageComponent, stage, {model: DiskMapFixture.model})
            verify(page)
            return page
        }

        function named(name) {
            const found = findChild(page, name)
            verify(found, name)
            return found
        }

        function scanned() {
            page.model.startScan()
            tryVerify(() => page.model.hasCurrent && !page.model.isScanning, 10000)
            waitForRendering(stage)
        }

        // Saves diskmap-<name>-<language>-<appearance>-<size>.png; the page's texts are in its
        // language and the dark page differs from the light one.
        function snapshots(name, prepare) {
            const sizes = [{name: "min", width: 640, height: 500 - 48},
                           {name: "large", width: 1600, height: 1000 - 48}]
            inEachLook({name: name, sizes: sizes, stage: stage, item: stage, prepare: prepare}, look => {
                // The detail strip fades in over 150 ms.
                wait(200)
                const label = name + "-" + look.label
                const image = grabImage(stage)
                image.save(TestEnvironment.snapshotPath("diskmap-" + label + ".png"))
                compare(TestEnvironment.languageProblems(stage, look.language, shownNames), [],
                        label + ": texts not in the interface language")
                return String(image.pixel(3, 3))
            })
            stage.width = 1100
            stage.height = 720
        }

        function test_firstVisitScansNothing() {
            makePage()
            waitForRendering(stage)
            const card = named("diskmap.scanPrimary")
            verify(card.visible)
            verify(!page.model.isScanning)
            verify(!page.model.hasCurrent)
            wait(200)
            verify(!page.model.isScanning)
            snapshots("first-visit")
        }

        function test_mapListAndSelection() {
            makePage()
            scanned()
            compare(page.model.currentPath, DiskMapFixture.path("").replace(/\/$/, ""))
            const treemap = named("diskmap.treemap")
            verify(treemap.visible)
            tryVerify(() => page.model.tiles.rowCount() > 3)

            page.model.selectPath(DiskMapFixture.path("archive.zip"))
            page.model.mode = DiskMapMode.List
            compare(page.model.selectedPath, DiskMapFixture.path("archive.zip"))
            verify(named("diskmap.list").visible)
            // The list's footer (the unaccounted space, the empty note, "more") is made with it.
            verify(findChild(page, "diskmap.unaccountedRow"), "the list's footer")
            page.model.mode = DiskMapMode.Map
            compare(page.model.selectedPath, DiskMapFixture.path("archive.zip"))
            verify(named("diskmap.hud").visible)
            snapshots("pinned-hud")

            page.model.activate(DiskMapFixture.path("Videos"))
            tryCompare(page.model, "currentPath", DiskMapFixture.path("Videos"))
            compare(page.model.selectedPath, "")
            snapshots("map")
            page.model.mode = DiskMapMode.List
            snapshots("list")
        }

        // In a small window a long name gives way, elided, so the strip and its buttons stay
        // inside the map; with room it is shown whole.
        function test_theStripKeepsInsideTheMapWithALongName() {
            makePage()
            scanned()
            page.model.activate(DiskMapFixture.path("Videos"))
            tryCompare(page.model, "currentPath", DiskMapFixture.path("Videos"))
            const name = "Holiday in the mountains, summer 2023, the final cut.mkv"
            page.model.selectPath(DiskMapFixture.path("Videos/" + name))
            const strip = named("diskmap.hud")
            tryVerify(() => strip.visible && strip.pinned)
            const close = named("diskmap.hud.close")
            for (const size of [{width: 640, height: 452, whole: false},
                                {width: 1600, height: 952, whole: true}]) {
                stage.width = size.width
                stage.height = size.height
                waitForRendering(stage)
                const left = strip.mapToItem(page, 0, 0).x
                verify(left >= 0 && left + strip.width <= page.width, size.width + ": strip inside")
                const button = close.mapToItem(page, 0, 0).x
                verify(button >= left && button + close.width <= left + strip.width,
                       size.width + ": close button inside the strip")
                const title = findChild(strip, "diskmap.hud.title")
                compare(title.truncated, !size.whole, size.width + ": the name elided or whole")
            }
        }

        // A large tile's name breaks only between words, on two lines at most; a word too long
        // for the tile is elided in the middle on one line instead of cut in two.
        function test_tileNamesBreakBetweenWordsOrElide() {
            makePage()
            scanned()
            page.model.activate(DiskMapFixture.path("Videos"))
            tryCompare(page.model, "currentPath", DiskMapFixture.path("Videos"))
            const treemap = named("diskmap.treemap")
            const title = name => {
                let found = null
                tryVerify(() => {
                    found = findChild(findChild(treemap, "tile:" + DiskMapFixture.path("Videos/" + name)),
                                      "leafTitle")
                    return found !== null && found.visible
                }, 5000, name)
                return found
            }
            for (const size of [{width: 1100, height: 720}, {width: 640, height: 452}]) {
                stage.width = size.width
                stage.height = size.height
                waitForRendering(stage)
                const names = DiskMapFixture.videoNames()
                const word = title(names[2])
                compare(word.lineCount, 1, "one word keeps one line")
                // At the smallest window the word is wider than its tile.
                if (size.width === 640) {
                    verify(word.truncated, "and is elided")
                    compare(word.elide, Text.ElideMiddle)
                } else {
                    verify(!word.truncated, "shown whole where it fits")
                }
                const words = title(names[3])
                compare(words.wrapMode, Text.WordWrap)
                verify(words.lineCount <= 2)
                metrics.font = words.font
                for (const part of names[3].split(" ")) {
                    metrics.text = part
                    verify(metrics.advanceWidth <= words.width, part + " fits its line")
                }
            }
        }

        // The map's one tooltip follows the pointer from tile to tile, over the hovered tile's
        // click area (a folder's header strip, a file's whole tile) with that tile's text, where
        // it shows when the pointer comes from outside the map; it goes with the pointer and with
        // a press.
        function test_theTooltipFollowsTheHoveredTile() {
            makePage()
            scanned()
            const treemap = named("diskmap.treemap")
            const paths = ["archive.zip", "Videos", "Videos/clip1.mkv", "Music"]
            let shared = null
            const hover = path => {
                const tile = findChild(treemap, "tile:" + DiskMapFixture.path(path))
                verify(tile, path)
                const areaHeight = tile.container ? tile.headerHeight : tile.height
                mouseMove(tile, tile.width / 2, areaHeight / 2)
                let carrier = null
                tryVerify(() => (carrier = findChild(tile, "diskmap.tileTip")) !== null, 3000, path)
                compare([carrier.width, carrier.height], [tile.width, areaHeight], path + ": its click area")
                shared = carrier.Controls.ToolTip.toolTip
                verify(tile.tooltip !== "", path)
                tryVerify(() => shared.opened && shared.text === tile.tooltip, 3000, path + ": its text")
                compare(shared.parent, carrier)
                const place = shared.background.mapToItem(null, 0, 0)
                return [Math.round(place.x), Math.round(place.y)]
            }
            const away = () => {
                mouseMove(stage, 1, 1)
                if (shared)
                    tryVerify(() => !shared.visible, 3000, "the pointer left the map")
            }
            away()
            const places = paths.map(path => hover(path))
            for (const [at, path] of paths.entries()) {
                away()
                compare(hover(path), places[at], path + ": placed as when the pointer came from outside")
            }

            const file = findChild(treemap, "tile:" + DiskMapFixture.path("archive.zip"))
            mouseMove(file, file.width / 2, file.height / 2)
            tryVerify(() => shared.opened && shared.text === file.tooltip, 3000)
            mousePress(file, file.width / 2, file.height / 2)
            tryVerify(() => !shared.visible, 3000, "a press hides the tooltip")
            mouseRelease(file, file.width / 2, file.height / 2)
        }

        function test_spacePreviewsTheSelection() {
            makePage()
            scanned()
            page.forceActiveFocus()
            page.model.selectPath(DiskMapFixture.path("Documents/notes.txt"))
            keyClick(Qt.Key_Space)
            compare(page.model.quickLookPath, DiskMapFixture.path("Documents/notes.txt"))
            compare(page.model.quickLook.name, "notes.txt")
            tryVerify(() => findChild(page, "diskmap.quickLook") !== null)
            page.model.closeQuickLook()
        }

        function test_chooserStartsAtTheScopeRoot() {
            makePage()
            waitForRendering(stage)
            page.forceActiveFocus()
            keyClick(Qt.Key_O, Qt.ControlModifier)
            compare(DiskMapFixture.chooserStarts, [DiskMapFixture.path("").replace(/\/$/, "")])
        }

        function test_refreshDuringAScanDoesNothing() {
            makePage()
            page.model.startScan()
            verify(page.model.isScanning)
            TestEnvironment.post("Corvane.RefreshCurrentRoute")
            verify(page.model.isScanning)
            tryVerify(() => page.model.hasCurrent && !page.model.isScanning, 10000)
        }

        function test_textsFollowTheLanguage() {
            makePage()
            waitForRendering(stage)
            const cardTitle = findChild(page, "cardTitle")
            verify(cardTitle)
            const englishCard = cardTitle.text
            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            tryVerify(() => cardTitle.text !== englishCard)
            compare(cardTitle.text, page.model.card.title)
            verify(TestEnvironment.setDefault("app.language", "en"))
            scanned()

            // Rows built from lists are made anew on a change, so each text is looked up again.
            const shown = () => {
                const tile = named("tile:" + DiskMapFixture.path("archive.zip"))
                return [named("diskmap.scope.home").Accessible.name, named("diskmap.childCount").text,
                        named("diskmap.freeSpace").text, tile.Accessible.description,
                        tile.Accessible.name]
            }
            const english = shown()
            compare(english[0], L10n.string("diskmap.scope.home"))
            compare(english[3], L10n.string("diskmap.hint.item"))
            verify(english[4].startsWith("archive.zip, "), english[4])

            verify(TestEnvironment.setDefault("app.language", "zh-Hans"))
            waitForRendering(stage)
            const chinese = shown()
            for (let index = 0; index < 4; ++index)
                verify(chinese[index] !== english[index], english[index] + " stayed " + chinese[index])
            compare(chinese[0], L10n.string("diskmap.scope.home"))
            compare(chinese[1], page.model.toolbar.childCount)
            compare(chinese[3], L10n.string("diskmap.hint.item"))
        }

        function test_trailShowsTheCurrentFolder() {
            stage.width = 640
            stage.height = 500 - 48
            makePage()
            scanned()
            // Folder by folder, as a person clicks down; each may still be read on opening.
            let deep = "Projects"
            for (const name of ["app", "src"].concat(DiskMapFixture.longFolders.split("/"))) {
                page.model.openPath(DiskMapFixture.path(deep))
                tryCompare(page.model, "currentPath", DiskMapFixture.path(deep), 10000)
                deep += "/" + name
                const next = "tile:" + DiskMapFixture.path(deep)
                tryVerify(() => findChild(page, next) !== null, 10000, next)
            }
            deep = DiskMapFixture.path(deep)
            page.model.openPath(deep)
            tryCompare(page.model, "currentPath", deep, 10000)
            const trail = named("diskmap.crumbs")
            tryVerify(() => trail.contentWidth > trail.width + 100, 5000, "the trail does not overflow")
            const crumb = named("crumb:" + deep)
            tryVerify(() => {
                const left = crumb.mapToItem(trail, 0, 0).x
                return left >= -0.5 && left + crumb.width <= trail.width + 0.5
            }, 5000, "the current crumb is out of view")
            verify(trail.contentX > 0)
        }

        function test_aSelectionKeepsTheListWhereItWas() {
            makePage()
            scanned()
            page.model.mode = DiskMapMode.List
            page.model.openPath(DiskMapFixture.path("Notes"))
            tryCompare(page.model, "currentPath", DiskMapFixture.path("Notes"), 10000)
            const view = named("diskmap.listView")
            tryVerify(() => view.count === 40, 10000)
            view.positionViewAtEnd()
            const bottom = view.contentY
            verify(bottom > 100)
            page.model.selectPath(DiskMapFixture.path("Notes/note100.md"))
            compare(view.contentY, bottom)
            // Another folder starts at the top.
            page.model.goUp()
            tryCompare(page.model, "currentPath", DiskMapFixture.path("").replace(/\/$/, ""))
            tryCompare(view, "contentY", view.originY)
        }

        function test_popoverHangsFromItsButton() {
            makePage()
            scanned()
            const button = named("diskmap.about")
            const popup = named("diskmap.infoPopover")
            mouseClick(button)
            tryVerify(() => popup.opened)
            verify(page.model.showsInfo)
            const at = button.mapToItem(null, 0, 0)
            const box = popup.background.mapToItem(null, 0, 0)
            verify(Math.abs(box.y - (at.y + button.height + 6)) < 1, "top " + box.y + " under " + at.y)
            verify(Math.abs(box.x + popup.background.width - (at.x + button.width)) < 1,
                   "right " + (box.x + popup.background.width) + " against " + (at.x + button.width))
            // A second click on the button closes it.
            mouseClick(button)
            tryVerify(() => !popup.visible)
            verify(!page.model.showsInfo)
        }

        function test_popoverAndReturn() {
            makePage()
            scanned()
            page.model.showsInfo = true
            tryVerify(() => named("diskmap.infoPopover").opened)
            snapshots("popover", () => { page.model.showsInfo = true })
            page.model.showsInfo = false

            // Leaving the route destroys the page; the map stays in the model.
            const current = page.model.currentPath
            const model = page.model
            page.destroy()
            page = null
            wait(0)
            page = createTemporaryObject(pageComponent, stage, {model: model})
            waitForRendering(stage)
            compare(page.model.currentPath, current)
            verify(page.model.hasCurrent)
            verify(!page.model.isScanning)
        }
    }
}

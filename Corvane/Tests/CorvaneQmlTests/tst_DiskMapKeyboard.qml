pragma ComponentBehavior: Bound

import QtQuick
import Corvane
import CorvaneTest

// The disk map driven with the keyboard alone over a real disk map model walking a fixture home:
// the README's road (a scope pill, then the Start Scan card), the Tab chain of the map with every
// stop showing its ring, arrow keys reaching every tile and its ring, Return into a folder and Backspace back
// onto it, Space's preview and Escape out of it and out of the information popover, and the list.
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
        id: testCase
        name: "DiskMapKeyboard"

        property var page: null

        function init() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            DiskMapFixture.reset()
            page = createTemporaryObject(pageComponent, stage, {model: DiskMapFixture.model})
            verify(page)
            waitForRendering(stage)
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(0)
            DiskMapFixture.release()
            TestEnvironment.removeDefault("app.language")
            TestEnvironment.removeDefault("app.appearance")
        }

        function focused() {
            return testCase.Window.activeFocusItem
        }

        function tabTo(name) {
            for (let press = 0; press < 120; ++press) {
                keyClick(Qt.Key_Tab)
                const item = focused()
                if (item && item.objectName.startsWith(name))
                    return item
            }
            fail("Tab never reached " + name)
        }

        function ringShown(item) {
            return FocusRingProbe.showsRing(item)
        }

        // The tiles the arrow keys reach, passed over by the Tab walk.
        function tileNames() {
            const tiles = page.model.tiles
            const names = []
            for (let row = 0; row < tiles.rowCount(); ++row)
                names.push("tile:" + tiles.data(tiles.index(row, 0), DiskTreemapTileModel.TileIDRole))
            return names
        }

        // The Tab chain's stops from `from` on, after checking every stop shows its ring on
        // screen and every control is reached.
        function tabChain(from) {
            compare(AccessibilityAudit.focusProblems(stage, tileNames()), [], "the Tab chain")
            // qmllint disable type
            const names = AccessibilityAudit.tabChain(stage).map(stop => stop.item ? stop.item.objectName : "")
            // qmllint enable type
            const at = from ? names.indexOf(from) : 0
            return at < 0 ? names : names.slice(at).concat(names.slice(0, at))
        }

        function scanByKeyboard() {
            tabTo("diskmap.scope.custom")
            keyClick(Qt.Key_Space)
            compare(DiskMapFixture.chooserStarts.length, 1, "Space on the custom pill opens the chooser")
            const home = tabTo("diskmap.scope.home")
            verify(ringShown(home))
            keyClick(Qt.Key_Space)
            compare(page.model.scopes.kind, DiskMapScope.Home)
            tabTo("diskmap.scanPrimary")
            keyClick(Qt.Key_Return)
            tryVerify(() => page.model.hasCurrent && !page.model.isScanning, 10000)
            tryVerify(() => focused() && focused().objectName.startsWith("tile:"), 5000,
                      "the finished scan hands the keyboard to the map")
            waitForRendering(stage)
        }

        function test_theReadmeRoadAndTheTabChain() {
            scanByKeyboard()
            const chain = tabChain("diskmap.scope.wholeDisk")
            for (const stop of ["diskmap.scope.wholeDisk", "diskmap.scope.home", "diskmap.scope.custom",
                                "diskmap.mode.map", "diskmap.mode.list", "diskmap.rescan", "diskmap.about"])
                verify(chain.indexOf(stop) >= 0, stop + " is not in the Tab chain: " + chain.join(", "))
            const tiles = chain.filter(name => name.startsWith("tile:"))
            compare(tiles.length, 1, "the map is one Tab stop")
            // Reading order: the scope, then the toolbar, then the map.
            verify(chain.indexOf("diskmap.scope.custom") < chain.indexOf("diskmap.mode.map"))
            verify(chain.indexOf("diskmap.about") < chain.indexOf(tiles[0]))

            // The list is reached the same way, each row's name and reveal button in turn.
            tabTo("diskmap.mode.list")
            keyClick(Qt.Key_Space)
            compare(page.model.mode, DiskMapMode.List)
            waitForRendering(stage)
            const rowName = tabTo("diskmap.rowName")
            verify(ringShown(rowName))
            keyClick(Qt.Key_Down)
            verify(focused() !== rowName && focused().objectName === "diskmap.rowName", "Down moves to the next row")
            const listChain = tabChain()
            verify(listChain.filter(name => name === "diskmap.rowName").length >= 4, listChain.join(", "))
        }

        function test_arrowsReachEveryTileAndReturnAndBackspaceGoInAndOut() {
            scanByKeyboard()
            const treemap = findChild(page, "diskmap.treemap")
            const start = focused()
            verify(ringShown(start))
            compare(page.model.selectedPath, start.objectName.substring(5), "the focused tile is the selection")

            // From the Tab stop, arrows alone lead to every tile with an area.
            const tiles = page.model.tiles
            const wanted = []
            for (let row = 0; row < tiles.rowCount(); ++row) {
                const id = tiles.data(tiles.index(row, 0), DiskTreemapTileModel.TileIDRole)
                if (tiles.keyboardTile(id) === id)
                    wanted.push(id)
            }
            verify(wanted.length > 5, "the fixture draws a few tiles")
            const reached = new Set([start.objectName.substring(5)])
            const frontier = [start.objectName.substring(5)]
            while (frontier.length > 0) {
                const from = frontier.shift()
                for (const key of [Qt.Key_Left, Qt.Key_Right, Qt.Key_Up, Qt.Key_Down]) {
                    treemap.focusTile(from)
                    compare(focused().objectName, "tile:" + from)
                    keyClick(key)
                    const now = focused().objectName.substring(5)
                    compare(now, tiles.tileBeside(from, key) || from, "the arrow follows the geometry")
                    // A sliver a pixel or two wide has no room inside for a ring.
                    if (focused().width > 8 && focused().height > 8)
                        verify(ringShown(focused()), now + " shows its ring")
                    if (!reached.has(now)) {
                        reached.add(now)
                        frontier.push(now)
                    }
                }
            }
            for (const id of wanted)
                verify(reached.has(id), id + " cannot be reached with the arrows")

            // Return goes into a folder with the keyboard on its first tile; Backspace comes back
            // to the folder's own tile; Ctrl+Up does the same.
            const videos = DiskMapFixture.path("Videos")
            treemap.focusTile(videos)
            keyClick(Qt.Key_Return)
            tryCompare(page.model, "currentPath", videos, 10000)
            tryVerify(() => focused() && focused().objectName.startsWith("tile:" + videos + "/"), 5000,
                      "the keyboard stays in the map")
            verify(ringShown(focused()))
            keyClick(Qt.Key_Backspace)
            tryCompare(page.model, "currentPath", DiskMapFixture.path("").replace(/\/$/, ""), 10000)
            tryVerify(() => focused() && focused().objectName === "tile:" + videos, 5000,
                      "Backspace lands on the folder it left")
            keyClick(Qt.Key_Return)
            tryCompare(page.model, "currentPath", videos, 10000)
            keyClick(Qt.Key_Up, Qt.ControlModifier)
            tryVerify(() => focused() && focused().objectName === "tile:" + videos, 5000)

            // The focused tile's ring, for people to look at.
            inEachLook({languages: ["en"], item: stage}, look => {
                grabImage(stage).save(
                    TestEnvironment.snapshotPath("diskmap-keyboard-tile-" + look.appearance + ".png"))
            })
        }

        function test_spacePreviewsTheFocusedTileAndEscapeClosesPopovers() {
            scanByKeyboard()
            const treemap = findChild(page, "diskmap.treemap")
            const archive = DiskMapFixture.path("archive.zip")
            tabTo("tile:")
            treemap.focusTile(archive)
            keyClick(Qt.Key_Space)
            compare(page.model.quickLookPath, archive)
            const quickLook = findChild(page, "diskmap.quickLook")
            tryVerify(() => quickLook.opened)
            // The popup's own node, where the focus lands, is named by the file.
            compare(AccessibilityAudit.describe(quickLook.contentItem.parent).name, "archive.zip")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !quickLook.visible)
            compare(page.model.quickLookPath, "")
            tryCompare(focused(), "objectName", "tile:" + archive, 5000, "Escape gives the tile back the keyboard")

            const about = tabTo("diskmap.about")
            const popover = findChild(page, "diskmap.infoPopover")
            keyClick(Qt.Key_Space)
            tryVerify(() => popover.opened)
            verify(page.model.showsInfo)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popover.visible)
            verify(!page.model.showsInfo)
            tryCompare(focused(), "objectName", "diskmap.about", 5000)
            verify(ringShown(about))
        }
    }
}

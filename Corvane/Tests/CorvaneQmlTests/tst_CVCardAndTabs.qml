import QtQuick
import QtQuick.Layouts
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the components under test live on this stage.
Item {
    id: stage
    width: 640
    height: 480

    ComponentTestCase {
        id: testCase
        name: "CVCardAndTabs"

        Component {
            id: cardInColumn
            Rectangle {
                property alias card: card
                property alias content: content
                width: 300
                height: 300
                color: CVTheme.content
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    CVCard {
                        id: card
                        padding: 14
                        Rectangle {
                            id: content
                            width: 120
                            height: 40
                            color: CVTheme.accent
                        }
                    }
                }
            }
        }

        Component {
            id: tabsComponent
            CVGlassTabs {
                tabs: [{id: "apps", title: "Apps"}, {id: "tools", title: "Tools"},
                       {id: "data", title: "Data"}]
                selection: "apps"
            }
        }

        Component {
            id: ownedSelection
            Item {
                property string route: "tools"
                property alias tabs: tabs
                width: 400
                height: 60
                CVGlassTabs {
                    id: tabs
                    tabs: [{id: "apps", title: "Apps"}, {id: "tools", title: "Tools"}]
                    selection: parent.route
                    onActivated: id => parent.route = id
                }
            }
        }

        Component {
            id: gallery
            Rectangle {
                width: 560
                height: 260
                color: CVTheme.content
                Column {
                    x: 20
                    y: 16
                    width: 520
                    spacing: 16
                    CVPageBar {
                        width: parent.width
                        Rectangle { anchors.fill: parent; color: "transparent"; border.color: CVTheme.separator }
                        Row {
                            spacing: 12
                            Text { text: "Page title"; font.pixelSize: 20; font.weight: Font.Bold; color: CVTheme.label }
                            CVGlassTabs {
                                tabs: [{id: 1, title: "Overview"}, {id: 2, title: "Details"},
                                       {id: 3, title: "History"}]
                                selection: 2
                            }
                        }
                    }
                    Row {
                        spacing: 20
                        CVCard {
                            width: 250
                            padding: 16
                            Text { text: "A card with content"; color: CVTheme.label; font.pixelSize: 13 }
                        }
                        CVCard {
                            width: 250
                            padding: 16
                            increasedContrast: true
                            Text { text: "Increased contrast"; color: CVTheme.label; font.pixelSize: 13 }
                        }
                    }
                    CVGlassTabs { tabs: [] }
                }
            }
        }

        function cleanup() {
            TestEnvironment.removeDefault("app.appearance")
            CVTheme.reduceMotion = false
        }

        function tabItem(tabs, index) {
            return findChild(tabs, "tab_" + index)
        }

        function test_aCardKeepsItsContentHeightUnlessItFills() {
            const box = createTemporaryObject(cardInColumn, stage)
            compare(box.card.height, 40 + 2 * 14)
            compare(box.card.width, 280)
            box.card.fillHeight = true
            tryCompare(box.card, "height", 280)
            const origin = box.content.mapToItem(box.card, 0, 0)
            compare(origin.x, 14)
            compare(origin.y, 14)
        }

        function test_increasedContrastDropsShadowAndHighlightAndStrengthensTheOutline() {
            verify(TestEnvironment.setDefault("app.appearance", "dark"))
            const box = createTemporaryObject(cardInColumn, stage)
            const outline = findChild(box.card, "surfaceOutline")
            const highlight = findChild(box.card, "surfaceHighlight")
            compare(outline.border.width, 0.5)
            compare(outline.border.color, CVTheme.subtleBorder)
            verify(highlight.visible)
            // Just below the card the shadow darkens the page.
            const below = box.card.mapToItem(box, 150, box.card.height + 1)
            let image = grabImage(box)
            verify(!Qt.colorEqual(image.pixel(below.x, below.y), CVTheme.content))

            box.card.increasedContrast = true
            compare(outline.border.width, 1)
            compare(outline.border.color, CVTheme.border)
            verify(!highlight.visible)
            image = grabImage(box)
            verify(Qt.colorEqual(image.pixel(below.x, below.y), CVTheme.content))
        }

        // Points in the card's coordinates: just outside each edge the page is darkened by every
        // shadow ring that reaches there (the rings' opacities 0.35, 0.25 and 0.15 of the shadow
        // colour; the two outer ones above, where the shadow is offset down), a few points out it
        // is clear, and just inside each edge the fill shows alone.
        function test_theShadowLiesAroundTheCardAndNeverOnItsFill_data() {
            const rows = []
            for (const look of ["light", "dark"]) {
                rows.push({tag: look + " left", look: look, outside: [-1, 34],
                           rings: [0.35, 0.25, 0.15], clear: [-5, 34], inside: [2, 34]},
                          {tag: look + " right", look: look, outside: [280, 34],
                           rings: [0.35, 0.25, 0.15], clear: [284, 34], inside: [277, 34]},
                          {tag: look + " below", look: look, outside: [140, 68],
                           rings: [0.35, 0.25, 0.15], clear: [140, 73], inside: [140, 65]},
                          {tag: look + " above", look: look, outside: [140, -1],
                           rings: [0.25, 0.15], clear: [140, -3], inside: [140, 2]})
            }
            return rows
        }

        function test_theShadowLiesAroundTheCardAndNeverOnItsFill(data) {
            verify(TestEnvironment.setDefault("app.appearance", data.look))
            const box = createTemporaryObject(cardInColumn, stage)
            compare(box.card.width, 280)
            compare(box.card.height, 68)
            const image = grabImage(box)
            const at = point => {
                const mapped = box.card.mapToItem(box, point[0], point[1])
                return image.pixel(mapped.x, mapped.y)
            }
            // The shadow colour is black: each ring scales the page's channels.
            const kept = data.rings.reduce(
                (product, ring) => product * (1 - CVTheme.cardShadow.a * ring), 1)
            const shaded = at(data.outside)
            for (const channel of ["r", "g", "b"]) {
                verify(Math.abs(shaded[channel] - CVTheme.content[channel] * kept) <= 1.5 / 255,
                       channel + " at " + data.outside + ": " + shaded)
            }
            verify(Qt.colorEqual(at(data.clear), CVTheme.content), String(at(data.clear)))
            verify(Qt.colorEqual(at(data.inside), CVTheme.surface), String(at(data.inside)))
        }

        function test_arrowsMoveFocusAndSelectionAndStopAtBothEnds() {
            const tabs = createTemporaryObject(tabsComponent, stage)
            // No tab has focus: nothing happens.
            tabs.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(tabs.selection, "apps")

            tabItem(tabs, 0).forceActiveFocus()
            compare(tabs.focusedTab, "apps")
            verify(findChild(tabItem(tabs, 0), "focusRing").visible)
            verify(!findChild(tabItem(tabs, 1), "focusRing").visible)
            keyClick(Qt.Key_Left)
            compare(tabs.selection, "apps")
            compare(tabs.focusedTab, "apps")
            keyClick(Qt.Key_Right)
            compare(tabs.selection, "tools")
            compare(tabs.focusedTab, "tools")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Down)
            compare(tabs.selection, "tools")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(tabs.selection, "data")
            compare(tabs.focusedTab, "data")
            verify(tabItem(tabs, 2).activeFocus)
            // Space chooses the focused tab.
            tabs.selection = "apps"
            keyClick(Qt.Key_Space)
            compare(tabs.selection, "data")
        }

        function test_hoverHandsOverWhateverTheOrderOfEvents() {
            const tabs = createTemporaryObject(tabsComponent, stage)
            tabs.hoverEntered("tools")
            tabs.hoverEntered("data")
            tabs.hoverExited("tools")
            compare(tabs.hoveredTab, "data")
            tabs.hoverExited("data")
            compare(tabs.hoveredTab, null)

            // With the pointer.
            const first = tabItem(tabs, 1)
            const second = tabItem(tabs, 2)
            mouseMove(first, first.width / 2, first.height / 2)
            compare(tabs.hoveredTab, "tools")
            mouseMove(second, second.width / 2, second.height / 2)
            compare(tabs.hoveredTab, "data")
            mouseMove(stage, 600, 400)
            compare(tabs.hoveredTab, null)
        }

        function test_hoverFillFadesUnlessMotionIsReducedAndNeverCoversTheSelection() {
            const tabs = createTemporaryObject(tabsComponent, stage)
            const fill = findChild(tabItem(tabs, 1), "hoverFill")
            tabs.hoverEntered("tools")
            verify(fill.opacity < 0.06)
            tryCompare(fill, "opacity", 0.06)
            tabs.hoverExited("tools")
            tryCompare(fill, "opacity", 0)

            tabs.reduceMotion = true
            tabs.hoverEntered("tools")
            compare(fill.opacity, 0.06)

            // The selected tab under the pointer shows only its pill.
            tabs.hoverEntered("apps")
            compare(findChild(tabItem(tabs, 0), "hoverFill").opacity, 0)
            verify(findChild(tabItem(tabs, 0), "selectionSurface").visible)
        }

        function test_aSelectionMatchingNoTabShowsEveryTabPlain() {
            const tabs = createTemporaryObject(tabsComponent, stage, {selection: "missing"})
            for (let index = 0; index < 3; ++index) {
                const tab = tabItem(tabs, index)
                verify(!findChild(tab, "selectionSurface").visible)
                const title = findChild(tab, "tabTitle")
                compare(title.font.weight, Font.Normal)
                compare(String(title.color), String(CVTheme.secondary))
            }
            tabs.selection = "data"
            const selectedTitle = findChild(tabItem(tabs, 2), "tabTitle")
            compare(selectedTitle.font.weight, Font.DemiBold)
            // Texts keep 8 bits per channel: compared as #aarrggbb.
            compare(String(selectedTitle.color), String(CVTheme.label))
            compare(findChild(tabItem(tabs, 2), "selectionSurface").color, CVTheme.surface)
        }

        function test_anEmptyTabListDrawsOnlyTheContainer() {
            const tabs = createTemporaryObject(tabsComponent, stage, {tabs: []})
            compare(tabs.width, 8)
            compare(tabs.height, 8)
            const container = findChild(tabs, "tabsContainer")
            compare(container.border.width, 0.5)
            compare(container.radius, 4)
            keyClick(Qt.Key_Left)
            compare(tabs.focusedTab, null)
        }

        function test_clicksGoThroughTheCallersStateAndKeepItsBinding() {
            const box = createTemporaryObject(ownedSelection, stage)
            const apps = tabItem(box.tabs, 0)
            // Whole capsule: the padding beside the title takes the click.
            mouseClick(apps, 4, apps.height / 2)
            compare(box.route, "apps")
            compare(box.tabs.selection, "apps")
            // Changed elsewhere (a menu command): shown at once.
            box.route = "tools"
            compare(box.tabs.selection, "tools")

            // A corner outside the capsule does not.
            box.route = "tools"
            mouseClick(apps, 1, 1)
            compare(box.route, "tools")
        }

        function test_snapshots() {
            const item = createTemporaryObject(gallery, stage)
            saveSnapshots(item, "card-pagebar-tabs")
        }
    }
}

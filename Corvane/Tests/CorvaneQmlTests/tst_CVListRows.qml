pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the components under test live on this stage.
Rectangle {
    id: stage
    width: 640
    height: 520
    color: CVTheme.content

    Component {
        id: hoverRow
        Item {
            property alias highlight: highlight
            width: 200
            height: 40
            CVRowHover { id: highlight }
            Text { anchors.centerIn: parent; text: "Row"; color: CVTheme.label }
            MouseArea { anchors.fill: parent; hoverEnabled: true }
        }
    }

    Component {
        id: groupComponent
        CVGroupedList {
            id: group
            property alias firstRow: firstRow
            property int clicks: 0
            x: 20
            y: 20
            width: 240
            cornerRadius: 12
            Item {
                id: firstRow
                width: parent.width
                height: 40
                CVRowHover { cornerRadius: 0 }
                MouseArea { anchors.fill: parent; onClicked: group.clicks += 1 }
            }
            Item {
                width: parent.width
                height: 40
                CVRowHover { cornerRadius: 0 }
            }
        }
    }

    Component {
        id: chromeComponent
        CVListRowChrome {
            width: 200
            horizontalPadding: 12
            verticalPadding: 8
            separatorLeading: 40
            Rectangle { width: parent.width; height: 20; color: CVTheme.accent }
        }
    }

    Component {
        id: sectionComponent
        CVSectionTitle { width: 300; title: "Caches" }
    }

    Component {
        id: metaComponent
        CVRowMeta { columnWidth: 60; text: "1 GB" }
    }

    Component {
        id: tagComponent
        CVTag { text: "Tag" }
    }

    Component {
        id: leadingComponent
        CVEntityLeading { size: 32 }
    }

    Component {
        id: copyComponent
        Rectangle {
            property alias menuArea: menuArea
            width: 200
            height: 40
            color: CVTheme.surface
            CVCopyPathMenu { id: menuArea; path: "/home/someone/Documents/a file.txt" }
        }
    }

    Component {
        id: iconPicture
        Canvas {
            property bool drawn: false
            width: 40
            height: 20
            onPainted: drawn = true
            onPaint: {
                const context = getContext("2d")
                context.fillStyle = "red"
                context.fillRect(0, 0, 20, 20)
                context.fillStyle = "blue"
                context.fillRect(20, 0, 20, 20)
            }
        }
    }

    Component {
        id: gallery
        Rectangle {
            width: 420
            height: 300
            color: CVTheme.content
            Column {
                x: 20
                y: 14
                width: 380
                spacing: 8
                CVSectionTitle { width: parent.width; title: "Caches"; meta: "3 items · 1.2 GB" }
                CVGroupedList {
                    width: parent.width
                    cornerRadius: 12
                    Repeater {
                        model: [["trash", "Trash", "120 MB", CVTag.Warning, true],
                                ["folder", "Downloads", "2.4 GB", CVTag.Accent, false],
                                ["doc.text", "Logs", "18 MB", CVTag.Success, false]]
                        delegate: CVListRowChrome {
                            id: sampleRow
                            required property var modelData
                            required property int index
                            width: parent.width
                            horizontalPadding: 12
                            verticalPadding: 8
                            separatorLeading: 44
                            showSeparator: index < 2
                            CVRowHover { cornerRadius: 0 }
                            Row {
                                spacing: 12
                                width: parent.width
                                CVGroupIcon { systemName: sampleRow.modelData[0]; tint: CVTheme.accent; size: 20 }
                                Text {
                                    width: 150
                                    text: sampleRow.modelData[1]
                                    font.pixelSize: 13
                                    color: CVTheme.label
                                }
                                CVTag { text: "tag"; tone: sampleRow.modelData[3] }
                                CVRowMeta { columnWidth: 70; text: sampleRow.modelData[2]; emphasis: sampleRow.modelData[4] }
                            }
                        }
                    }
                }
                Row {
                    spacing: 12
                    CVEntityLeading { kind: CVEntityLeading.Symbol; symbol: "shippingbox"; tint: CVTheme.warning; size: 28 }
                    CVGroupIcon { systemName: "gearshape.fill"; tint: CVTheme.secondary; size: 28 }
                    CVTag { text: "neutral"; tone: CVTag.Neutral }
                    CVTag { text: "accent"; tone: CVTag.Accent }
                    CVTag { text: "warning"; tone: CVTag.Warning }
                    CVTag { text: "success"; tone: CVTag.Success }
                }
                CVRowSeparator { width: parent.width; leading: 0 }
            }
        }
    }

    ComponentTestCase {
        name: "CVListRows"

        function cleanup() {
            TestEnvironment.removeDefault("app.appearance")
            CVTheme.reduceMotion = false
            mouseMove(stage, stage.width - 1, stage.height - 1)
        }

        // Whether the pixel differs from the colour `expected` (a surface without highlight).
        function differs(image, x, y, expected) {
            return !Qt.colorEqual(image.pixel(x, y), expected)
        }

        function test_theHighlightFollowsThePointerAndItsCornerRadius() {
            verify(TestEnvironment.setDefault("app.appearance", "dark"))
            const row = createTemporaryObject(hoverRow, stage, {x: 10, y: 10})
            verify(!row.highlight.hovered)
            // Over the row's text and its mouse area: the row still counts as hovered.
            mouseMove(row, 100, 20)
            tryVerify(() => row.highlight.hovered)
            const fill = findChild(row.highlight, "hoverFill")
            tryCompare(fill, "opacity", 1)
            let image = grabImage(row)
            verify(differs(image, 100, 5, CVTheme.content))
            verify(differs(image, 0, 0, CVTheme.content), "square corners")

            row.highlight.cornerRadius = 4
            fill.requestPaint()
            image = grabImage(row)
            verify(!differs(image, 0, 0, CVTheme.content), "a positive radius rounds")
            row.highlight.cornerRadius = -2
            fill.requestPaint()
            image = grabImage(row)
            verify(differs(image, 0, 0, CVTheme.content), "a negative radius is square")

            mouseMove(stage, 630, 510)
            tryVerify(() => !row.highlight.hovered)
            tryCompare(fill, "opacity", 0)
        }

        function test_reducedMotionShowsTheHighlightAtOnce() {
            const row = createTemporaryObject(hoverRow, stage, {x: 10, y: 10})
            CVTheme.reduceMotion = true
            mouseMove(row, 100, 20)
            tryVerify(() => row.highlight.hovered)
            compare(findChild(row.highlight, "hoverFill").opacity, 1)
        }

        function test_aGroupCutsItsRowsHighlightsToItsCorners() {
            verify(TestEnvironment.setDefault("app.appearance", "dark"))
            const group = createTemporaryObject(groupComponent, stage)
            waitForRendering(group)
            mouseMove(group.firstRow, 120, 20)
            tryCompare(findChild(group.firstRow, "hoverFill"), "opacity", 1)
            const image = grabImage(group)
            verify(differs(image, 120, 20, CVTheme.surface))
            // Inside the group's bounds but outside its rounded corner: nothing of the row shows.
            verify(!differs(image, 1, 1, CVTheme.content), image.pixel(1, 1))
        }

        function test_increasedContrastChangesTheGroupsOutlineAndDropsItsEffects() {
            const group = createTemporaryObject(groupComponent, stage)
            const outline = findChild(group, "surfaceOutline")
            compare(outline.border.width, 0.5)
            compare(outline.border.color, CVTheme.subtleBorder)
            verify(findChild(group, "surfaceHighlight").visible)
            verify(group.surface.shadowColor.a > 0)
            group.increasedContrast = true
            compare(outline.border.width, 1)
            compare(outline.border.color, CVTheme.border)
            verify(!findChild(group, "surfaceHighlight").visible)
            compare(group.surface.shadowColor.a, 0)
        }

        function test_aClickOnTheTopHighlightReachesTheRow() {
            const group = createTemporaryObject(groupComponent, stage)
            waitForRendering(group)
            mouseClick(group.firstRow, 100, 1)
            compare(group.clicks, 1)
        }

        function test_rowChromePadsItsContentAndAddsTheSeparatorOnlyWhenAsked() {
            const chrome = createTemporaryObject(chromeComponent, stage)
            compare(chrome.height, 20 + 2 * 8)
            const separator = findChild(chrome, "rowSeparator")
            verify(!separator.visible)
            chrome.showSeparator = true
            compare(chrome.height, 20 + 2 * 8 + 0.5)
            verify(separator.visible)
            // Under the padded content, along the row's bottom edge.
            compare(separator.y, chrome.height - separator.height)
            compare(separator.children[0].x, 40)
            compare(separator.children[0].width, 160)
            compare(separator.children[0].height, 0.5)
        }

        function test_sectionTitleMeta() {
            const section = createTemporaryObject(sectionComponent, stage)
            verify(!findChild(section, "sectionMeta").visible)
            section.meta = ""
            verify(findChild(section, "sectionMeta").visible)
            compare(findChild(section, "sectionMeta").text, "")
            section.meta = "3 items"
            compare(findChild(section, "sectionMeta").text, "3 items")
            section.meta = null
            verify(!findChild(section, "sectionMeta").visible)
        }

        function test_rowMetaColumnIsAMinimumWidthAndRightAligned() {
            const meta = createTemporaryObject(metaComponent, stage)
            compare(meta.width, 60)
            const label = findChild(meta, "metaText")
            compare(label.horizontalAlignment, Text.AlignRight)
            verify(label.contentWidth < 60)
            meta.text = "1,234,567,890 bytes and more"
            verify(meta.width > 60)
            verify(!label.truncated)
            // Squeezed by its row: truncated.
            meta.width = 50
            verify(label.truncated)
            compare(label.font.pixelSize, 11)
            compare(String(label.color), String(CVTheme.tertiary))
            meta.emphasis = true
            compare(label.font.pixelSize, 12)
            compare(label.font.weight, Font.Medium)
            compare(String(label.color), String(CVTheme.secondary))
        }

        function test_tagsShareOneCapsuleAndDifferInTheirLabelsColour() {
            const expected = [[CVTag.Neutral, CVTheme.secondary], [CVTag.Accent, CVTheme.accent],
                              [CVTag.Warning, CVTheme.warning], [CVTag.Success, CVTheme.success]]
            for (const [tone, colour] of expected) {
                const tag = createTemporaryObject(tagComponent, stage, {tone: tone})
                compare(findChild(tag, "tagCapsule").color, CVTheme.surfaceInset)
                compare(String(findChild(tag, "tagText").color), String(colour))
            }
        }

        function test_anAppIconIsStretchedToTheSquareWithRoundedCorners() {
            const picture = createTemporaryObject(iconPicture, stage)
            // A canvas paints a frame or two after it is shown; on a busy machine, later still.
            tryVerify(() => picture.drawn, 20000)
            const url = picture.toDataURL("image/png")
            const leading = createTemporaryObject(leadingComponent, stage,
                                                  {x: 300, y: 300, kind: CVEntityLeading.AppIcon,
                                                   appIcon: url})
            tryVerify(() => findChild(leading, "appIcon").isImageLoaded(url), 20000)
            tryVerify(() => Qt.colorEqual(grabImage(leading).pixel(8, 16), "red"), 20000)
            const image = grabImage(leading)
            verify(Qt.colorEqual(image.pixel(8, 16), "red"), image.pixel(8, 16))
            verify(Qt.colorEqual(image.pixel(24, 16), "blue"), image.pixel(24, 16))
            verify(Qt.colorEqual(image.pixel(8, 30), "red"), "the picture fills the height")
            verify(!Qt.colorEqual(image.pixel(0, 0), "red"), "rounded corner")
            verify(!findChild(leading, "symbolTile").visible)
        }

        function test_copyingAPathReplacesTheWholeClipboard() {
            verify(TestEnvironment.setDefault("app.language", "en"))
            const box = createTemporaryObject(copyComponent, stage, {x: 20, y: 20})
            TestEnvironment.fillClipboard()
            verify(TestEnvironment.clipboardFormats().length > 1)
            mouseClick(box, 50, 20, Qt.RightButton)
            const menu = findChild(box.menuArea, "copyPathMenu")
            tryVerify(() => menu.opened)
            const item = menu.itemAt(0)
            compare(item.text, "Copy Path")
            mouseClick(item)
            compare(TestEnvironment.clipboardText(), "/home/someone/Documents/a file.txt")
            compare(TestEnvironment.clipboardFormats(), ["text/plain"])
            TestEnvironment.removeDefault("app.language")
        }

        function test_snapshots() {
            const item = createTemporaryObject(gallery, stage)
            mouseMove(item, 200, 80)
            saveSnapshots(item, "list-rows")
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic as Controls
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the components under test live on this stage.
Rectangle {
    id: stage
    width: 640
    height: 680
    color: CVTheme.content

    TextMetrics {
        id: words
    }

    Component {
        id: cardComponent
        CVAIResultCard { width: 360 }
    }

    Component {
        id: clampedComponent
        CVAIClampedText { width: 300; maxHeight: 60 }
    }

    Component {
        id: gallery
        Rectangle {
            width: 420
            height: 640
            color: CVTheme.content
            Column {
                x: 20
                y: 16
                width: 380
                spacing: 14
                CVAIResultCard {
                    width: parent.width
                    text: "【AI】风险：低，都是可再生缓存\n空间：约 3.2 GB，清理后可立即释放\n建议：先清理浏览器缓存，再看大文件"
                }
                CVAIResultCard {
                    width: parent.width
                    text: "[AI] The largest item is the Xcode derived data folder, which rebuilds on the next build. Logs older than a week are safe to remove.\n- Downloads hold two installer images you already used.\n- Nothing here touches your documents."
                }
                CVAIResultCard {
                    width: parent.width
                    text: "I looked through the cleanup scan. Nothing has been selected or deleted.\n12 items, 3.4 GB in all.\nLargest categories:\nUser Caches · 2.1 GB\nTemporary Files · 1.3 GB\nOpen Cleanup to review the items and tick what you want to move to the Trash."
                }
                CVAIClampedText {
                    width: parent.width
                    maxHeight: 60
                    font.pixelSize: 12
                    color: CVTheme.secondary
                    text: "A clamped text shows a reply unchanged inside a scroll area of limited height. <b>Tags stay text.</b> It scrolls when the text is longer than the space it is given, and shows its scroll bar only for texts of more than one hundred and twenty characters."
                }
            }
        }
    }

    ComponentTestCase {
        name: "CVAIResultCard"
        // The gallery shows model replies of both languages, whatever the interface's.
        checksLanguage: false

        function test_prefixesGoAndALabelledLineShowsAsLabelAndText() {
            const card = createTemporaryObject(cardComponent, stage, {text: "【AI】 [AI] 建议：清理缓存"})
            compare(card.blocks.length, 1)
            const block = findChild(card, "block_0")
            verify(findChild(block, "blockLabel").visible)
            compare(findChild(block, "blockLabel").text, "建议")
            compare(findChild(block, "blockLabel").width, 56)
            compare(findChild(block, "blockBody").text, "清理缓存")
            verify(!findChild(block, "blockDot").visible)

            // A label of twelve wide characters widens its column instead of losing some.
            card.text = "Empfehlungen: zuerst die Caches\nBegründung: sie wachsen nach"
            const wide = findChild(findChild(card, "block_0"), "blockLabel")
            compare(wide.text, "Empfehlungen")
            verify(!wide.truncated)
            verify(findChild(card, "block_0").height >= wide.height)
        }

        // Labels break only between words: the column fits each word whole, at a roomy and a
        // narrow card, and the body starts past the column.
        function test_labelsNeverBreakInsideAWord() {
            const cases = [
                {width: 360, text: "Overview: 7 apps; the disk has room.", lines: 1},
                {width: 360, text: "Empfehlungen: zuerst die Caches", lines: 1},
                {width: 360, text: "Uses: Racer is a game", lines: 1},
                {width: 150, text: "Careful: keep Terminal.", lines: 1},
                {width: 120, text: "Überlegungen: keep it", lines: 1},
            ]
            for (const entry of cases) {
                const card = createTemporaryObject(cardComponent, stage,
                                                   {text: entry.text, width: entry.width})
                const label = findChild(findChild(card, "block_0"), "blockLabel")
                const body = findChild(findChild(card, "block_0"), "blockBody")
                words.font = label.font
                for (const word of label.text.split(" ")) {
                    words.text = word
                    verify(words.advanceWidth <= label.width, entry.text + ": " + word)
                }
                compare(label.lineCount, entry.lines, entry.text)
                verify(body.x >= label.width, entry.text)
                verify(label.width >= 56)
            }
        }

        function test_unlabelledBlocksGetADotAndSelectablePlainText() {
            const card = createTemporaryObject(cardComponent, stage,
                                               {text: "first <b>line</b>\nsecond line"})
            compare(card.blocks.length, 2)
            const body = findChild(findChild(card, "block_0"), "blockBody")
            compare(body.textFormat, TextEdit.PlainText)
            compare(body.text, "first <b>line</b>")
            verify(body.readOnly)
            verify(body.selectByMouse)
            verify(findChild(findChild(card, "block_0"), "blockDot").visible)
        }

        // The cleanup review's summary: its heading starts at the edge, without the dot its
        // rows carry, in the label's weight and colour.
        function test_aHeadingIsNoRowOfTheListItHeads() {
            const card = createTemporaryObject(cardComponent, stage, {
                text: "3 items, 9 KB in all.\nLargest categories:\nTemporary Files · 9 KB"})
            compare(card.blocks.length, 3)
            const heading = findChild(card, "block_1")
            const body = findChild(heading, "blockBody")
            compare(body.text, "Largest categories:")
            verify(!findChild(heading, "blockDot").visible, "no dot before the heading")
            compare(body.x, 0)
            compare(body.font.weight, Font.DemiBold)
            compare(body.color, CVTheme.secondary)
            const row = findChild(card, "block_2")
            verify(findChild(row, "blockDot").visible)
            compare(findChild(row, "blockBody").font.weight, Font.Normal)
        }

        function test_whiteSpaceOnlyGivesAnEmptyPaddedCard() {
            const card = createTemporaryObject(cardComponent, stage, {text: " \n\t "})
            compare(card.blocks.length, 0)
            compare(card.height, 24)
            compare(findChild(card, "resultWell").radius, 12)
        }

        function test_aLongReviewScrollsWithinItsHeightLimit() {
            let text = ""
            for (let line = 0; line < 30; ++line)
                text += "Line number " + line + " of a long review\n"
            const card = createTemporaryObject(cardComponent, stage, {text: text})
            const scroll = findChild(card, "resultScroll")
            // The rows are laid out before the next frame.
            tryCompare(scroll, "height", 180)
            compare(card.height, 204)
            verify(scroll.contentHeight > 180)
            compare(findChild(card, "resultScrollBar").policy, Controls.ScrollBar.AlwaysOn)
            card.text = "short"
            tryVerify(() => scroll.height < 180)
            compare(scroll.height, scroll.contentHeight)
            compare(findChild(card, "resultScrollBar").policy, Controls.ScrollBar.AlwaysOff)
        }

        function test_theClampedTextShowsItsScrollBarOnlyPast120Characters() {
            const clamped = createTemporaryObject(clampedComponent, stage, {text: "x".repeat(120)})
            const bar = findChild(clamped, "clampedScrollBar")
            verify(!clamped.showsIndicators)
            compare(bar.policy, Controls.ScrollBar.AlwaysOff)
            clamped.text = "x".repeat(121)
            verify(clamped.showsIndicators)
            compare(bar.policy, Controls.ScrollBar.AsNeeded)
            // Characters as people count them: 121 accented letters of two code points each.
            clamped.text = "e\u0301".repeat(120)
            verify(!clamped.showsIndicators)
            clamped.text = "<i>" + "y ".repeat(100) + "</i>"
            compare(findChild(clamped, "clampedBody").textFormat, TextEdit.PlainText)
            verify(clamped.height <= 60)
        }

        function test_snapshots() {
            saveSnapshots(createTemporaryObject(gallery, stage), "ai-result-card")
        }
    }
}

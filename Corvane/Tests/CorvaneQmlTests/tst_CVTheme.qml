import QtQuick
import QtTest
import Corvane
import CorvaneTest

TestCase {
    name: "CVTheme"

    Rectangle {
        id: card
        color: CVTheme.surface
        border.color: CVTheme.subtleBorder
    }

    CVPalette {
        id: forcedDark
        dark: true
    }

    function cleanup() {
        TestEnvironment.removeDefault("app.appearance")
    }

    function test_tokensFollowTheStoredAppearance() {
        verify(TestEnvironment.setDefault("app.appearance", "light"))
        compare(CVTheme.appearance, "light")
        verify(!CVTheme.dark)
        compare(card.color, Qt.rgba(1, 1, 1, 1))
        compare(CVTheme.surfaceSelected, Qt.rgba(0, 122 / 255, 1, 0.12))

        verify(TestEnvironment.setDefault("app.appearance", "dark"))
        verify(CVTheme.dark)
        compare(card.color, Qt.rgba(0x2C / 255, 0x2C / 255, 0x2E / 255, 1))
        compare(card.border.color, Qt.rgba(1, 1, 1, 0.16))

        // Not a raw value: the system's choice, which is light without a desktop portal.
        verify(TestEnvironment.setDefault("app.appearance", "Dark"))
        compare(CVTheme.appearance, "system")
        verify(!CVTheme.dark)
    }

    Text {
        id: headlineText
        text: "Headline"
        font.pixelSize: CVTheme.fontHeadline
        font.weight: CVTheme.weightHeadline
    }

    Text {
        id: bodyText
        text: "Headline"
        font.pixelSize: CVTheme.fontBody
        font.weight: CVTheme.weightBody
    }

    // Each text style is a size and a weight: the ramp runs from the largest title down to the
    // smallest caption, and the headline stands out from the body of its size by weight alone.
    function test_theTypeRampGivesEachStyleASizeAndAWeight() {
        const ramp = [
            { name: "LargeTitle", size: CVTheme.fontLargeTitle, weight: CVTheme.weightLargeTitle },
            { name: "Title1", size: CVTheme.fontTitle1, weight: CVTheme.weightTitle1 },
            { name: "Title2", size: CVTheme.fontTitle2, weight: CVTheme.weightTitle2 },
            { name: "Title3", size: CVTheme.fontTitle3, weight: CVTheme.weightTitle3 },
            { name: "Headline", size: CVTheme.fontHeadline, weight: CVTheme.weightHeadline },
            { name: "Body", size: CVTheme.fontBody, weight: CVTheme.weightBody },
            { name: "Callout", size: CVTheme.fontCallout, weight: CVTheme.weightCallout },
            { name: "Subheadline", size: CVTheme.fontSubheadline, weight: CVTheme.weightSubheadline },
            { name: "Footnote", size: CVTheme.fontFootnote, weight: CVTheme.weightFootnote },
            { name: "Caption", size: CVTheme.fontCaption, weight: CVTheme.weightCaption },
            { name: "Caption2", size: CVTheme.fontCaption2, weight: CVTheme.weightCaption2 }
        ]
        for (let index = 0; index < ramp.length; ++index) {
            const style = ramp[index]
            verify(style.size > 0 && style.weight >= Font.Normal, style.name)
            if (index > 0)
                verify(style.size <= ramp[index - 1].size, style.name)
        }
        compare(CVTheme.fontHeadline, CVTheme.fontBody)
        compare(CVTheme.weightHeadline, Font.DemiBold)
        compare(CVTheme.weightBody, Font.Normal)
        verify(headlineText.implicitWidth > bodyText.implicitWidth, "the headline is drawn heavier")
    }

    function test_aForcedPaletteKeepsItsAppearance() {
        verify(TestEnvironment.setDefault("app.appearance", "light"))
        compare(forcedDark.surfaceSelected, Qt.rgba(10 / 255, 132 / 255, 1, 0.26))
        compare(forcedDark.token("content"), Qt.rgba(0x20 / 255, 0x20 / 255, 0x23 / 255, 1))
        compare(CVTheme.token("content"), Qt.rgba(0xF7 / 255, 0xF8 / 255, 0xFB / 255, 1))
    }
}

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
        const ramp = ["LargeTitle", "Title1", "Title2", "Title3", "Headline", "Body", "Callout",
                      "Subheadline", "Footnote", "Caption", "Caption2"]
        for (let index = 0; index < ramp.length; ++index) {
            const size = CVTheme["font" + ramp[index]]
            const weight = CVTheme["weight" + ramp[index]]
            verify(size > 0 && weight >= Font.Normal, ramp[index])
            if (index > 0)
                verify(size <= CVTheme["font" + ramp[index - 1]], ramp[index])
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

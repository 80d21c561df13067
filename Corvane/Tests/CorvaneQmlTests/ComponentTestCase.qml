// A test case of the shared components: it runs once the window is shown, restores the
// appearance after each test and saves snapshots for people to look at, checking that each
// picture shows something, follows the appearance it is named after and shows its texts in the
// interface language (`shownNames`: what the fixture names, which may appear as it is).
import QtQuick
import QtTest
import CorvaneTest

TestCase {
    when: windowShown

    property var shownNames: []
    // False where a gallery shows made-up content of both languages.
    property bool checksLanguage: true

    function cleanup() {
        TestEnvironment.removeDefault("app.appearance")
    }

    // Runs `visit(language)` with each interface language in force, then goes back to English.
    function inEachLanguage(visit) {
        for (const language of ["en", "zh-Hans"]) {
            verify(TestEnvironment.setDefault("app.language", language))
            visit(language)
        }
        verify(TestEnvironment.setDefault("app.language", "en"))
    }

    // Runs `visit(look)` in each language of `options.languages` (both by default), at each of
    // `options.sizes` ({name, width, height}, given to `options.resize` or else to
    // `options.stage`) and in each appearance, nested in that order; `options.prepare(language)`
    // runs once the language is in force and `options.item` is rendered before each visit.
    // `look` holds the language, appearance, size and their label, e.g. "zh-Hans-dark-min".
    // Where `visit` returns a sample of its picture, the dark one must differ from the light one
    // (`options.name` names the pictures in the message). English and the default appearance are
    // back afterwards.
    function inEachLook(options, visit) {
        for (const language of options.languages || ["en", "zh-Hans"]) {
            verify(TestEnvironment.setDefault("app.language", language))
            if (options.prepare)
                options.prepare(language)
            for (const size of options.sizes || [null]) {
                if (size && options.resize) {
                    options.resize(size)
                } else if (size) {
                    options.stage.width = size.width
                    options.stage.height = size.height
                }
                const sampled = {}
                for (const appearance of ["light", "dark"]) {
                    verify(TestEnvironment.setDefault("app.appearance", appearance))
                    if (options.item)
                        waitForRendering(options.item)
                    const parts = size ? [language, appearance, size.name] : [language, appearance]
                    sampled[appearance] = visit({language: language, appearance: appearance,
                                                 size: size, label: parts.join("-")})
                }
                if (sampled.light !== undefined) {
                    const pictures = [options.name, language, size ? size.name : ""].filter(part => part)
                    verify(sampled.light !== sampled.dark,
                           pictures.join("-") + ": the dark picture looks like the light one")
                }
            }
        }
        verify(TestEnvironment.setDefault("app.language", "en"))
        TestEnvironment.removeDefault("app.appearance")
    }

    // Every text shown inside `item` (a visible item with a font and a text), for the language
    // checks.
    function shownTexts(item, found = []) {
        if (!item || !item.visible)
            return found
        if (typeof item.text === "string" && item.text !== "" && item.font !== undefined)
            found.push(item.text)
        for (let index = 0; index < item.children.length; ++index)
            shownTexts(item.children[index], found)
        return found
    }

    // The colours of a grid of `steps` by `steps` points of `image`, as "#rrggbbaa" texts.
    function sampledColours(image, steps) {
        const colours = []
        for (let row = 0; row < steps; ++row) {
            for (let column = 0; column < steps; ++column) {
                const x = Math.floor((column + 0.5) * image.width / steps)
                const y = Math.floor((row + 0.5) * image.height / steps)
                colours.push(String(image.pixel(x, y)))
            }
        }
        return colours
    }

    // Whether `actual` is `expected` within a few steps of each channel.
    function colourNear(actual, expected) {
        const tolerance = 3 / 255
        return Math.abs(actual.r - expected.r) <= tolerance
            && Math.abs(actual.g - expected.g) <= tolerance
            && Math.abs(actual.b - expected.b) <= tolerance
    }

    // Saves `item` (placed on the stage at the window's origin, as grabImage needs) as
    // <name>-light.png and <name>-dark.png in the build folder's snapshots.
    function saveSnapshots(item, name) {
        // The first frame makes the canvases available; they paint on the next.
        waitForRendering(item)
        const sampled = {}
        for (const appearance of ["light", "dark"]) {
            verify(TestEnvironment.setDefault("app.appearance", appearance))
            waitForRendering(item)
            const path = TestEnvironment.snapshotPath(name + "-" + appearance + ".png")
            const image = grabImage(item)
            image.save(path)
            verify(TestEnvironment.isNonEmptyFile(path), path)
            sampled[appearance] = sampledColours(image, 12)
            verify(new Set(sampled[appearance]).size > 1, name + "-" + appearance + " shows nothing")
            if (checksLanguage)
                compare(TestEnvironment.languageProblems(item, TestEnvironment.interfaceLanguage(),
                                                         shownNames), [],
                        name + "-" + appearance + ": texts not in the interface language")
        }
        verify(sampled.light.join() !== sampled.dark.join(),
               name + ": the dark picture is drawn like the light one")
    }
}

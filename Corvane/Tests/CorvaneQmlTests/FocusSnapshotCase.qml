// A test case of a page's keyboard use that saves, for people to look at, how the focus ring
// shows: the stage with a control focused, in both languages and both appearances, at the smallest
// window's page size and a large one. Each picture shows its texts in its language.
import QtQuick
import CorvaneTest

ComponentTestCase {
    // The smallest window's page size and a large one.
    readonly property var pageSizes: [{name: "min", width: 640, height: 500 - 48},
                                      {name: "large", width: 1600, height: 1000 - 48}]

    // Saves <name>-<language>-<appearance>-<size>.png of `stage` at each of `sizes` ({name, width,
    // height}) with focus on what `focus()` returns (asked again after each change, since a page
    // may rebuild its controls), which must show its ring. Leaves English, the system appearance
    // and the stage's size as they were.
    function saveFocusSnapshots(stage, name, focus, sizes) {
        const width = stage.width
        const height = stage.height
        inEachLook({sizes: sizes || pageSizes, stage: stage}, look => {
            // Focus arrives anew once the page shows the change, as from a Tab press.
            stage.forceActiveFocus()
            waitForRendering(stage)
            const item = focus()
            item.forceActiveFocus(Qt.TabFocusReason)
            waitForRendering(stage)
            const label = name + "-" + look.label
            verify(findChild(item, "focusRing") !== null
                   && findChild(item, "focusRing").visible, label + ": the ring shows")
            const box = item.mapToItem(stage, 0, 0, item.width, item.height)
            verify(box.y >= 0 && box.y + box.height <= stage.height
                   && box.x >= 0 && box.x + box.width <= stage.width,
                   label + ": the focused control is in sight")
            const path = TestEnvironment.snapshotPath(label + ".png")
            grabImage(stage).save(path)
            verify(TestEnvironment.isNonEmptyFile(path), path)
            compare(TestEnvironment.languageProblems(stage, look.language, shownNames), [],
                    label + ": texts not in the interface language")
        })
        stage.width = width
        stage.height = height
    }
}

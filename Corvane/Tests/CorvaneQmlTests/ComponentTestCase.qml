// A test case of the shared components: it runs once the window is shown, restores the
// appearance after each test and saves snapshots for people to look at.
import QtQuick
import QtTest
import CorvaneTest

TestCase {
    when: windowShown

    function cleanup() {
        TestEnvironment.removeDefault("app.appearance")
    }

    // Saves `item` (placed on the stage at the window's origin, as grabImage needs) as
    // <name>-light.png and <name>-dark.png in the build folder's snapshots.
    function saveSnapshots(item, name) {
        // The first frame makes the canvases available; they paint on the next.
        waitForRendering(item)
        for (const appearance of ["light", "dark"]) {
            verify(TestEnvironment.setDefault("app.appearance", appearance))
            const path = TestEnvironment.snapshotPath(name + "-" + appearance + ".png")
            grabImage(item).save(path)
            verify(TestEnvironment.isNonEmptyFile(path), path)
        }
    }
}

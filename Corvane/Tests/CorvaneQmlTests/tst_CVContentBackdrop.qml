// The content backdrop fills in the content colour wherever its window is cleared in another
// colour, and draws nothing in a window that already shows the content colour, in either theme.
import QtQuick
import Corvane

Item {
    id: stage
    width: 200
    height: 200

    CVContentBackdrop {
        id: onStage
        width: 60
        height: 60
    }

    Component {
        id: contentWindow
        Window {
            property alias backdrop: backdrop
            width: 120
            height: 80
            color: CVTheme.content
            CVContentBackdrop {
                id: backdrop
                anchors.fill: parent
            }
        }
    }

    ComponentTestCase {
        name: "CVContentBackdrop"

        function test_itFillsOnlyWhereItsWindowDoesNotShowTheContentColour() {
            verify(!Qt.colorEqual(stage.Window.window.color, CVTheme.content),
                   "the test window is cleared in another colour")
            inEachLook({languages: ["en"]}, ({appearance}) => {
                verify(Qt.colorEqual(onStage.color, CVTheme.content), appearance)
                const image = grabImage(onStage)
                verify(Qt.colorEqual(image.pixel(30, 30), CVTheme.content), appearance)

                const window = createTemporaryObject(contentWindow, stage)
                verify(window)
                compare(window.backdrop.color.a, 0, appearance + ": no fill over the content colour")
                window.color = "#ff0000"
                verify(Qt.colorEqual(window.backdrop.color, CVTheme.content), appearance)
            })
        }
    }
}

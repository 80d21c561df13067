pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Corvane
import CorvaneTest

// TestCase itself is never visible; the components under test live on this stage.
Rectangle {
    id: stage
    width: 900
    height: 700
    color: CVTheme.content

    Component {
        id: symbolComponent
        CVSymbol { size: 20 }
    }

    // Every symbol of the catalog with its name, for people to check the mapping by eye.
    Component {
        id: gallery
        Rectangle {
            width: 880
            height: grid.height + 20
            color: CVTheme.content
            Grid {
                id: grid
                x: 10
                y: 10
                columns: 5
                spacing: 4
                Repeater {
                    model: CVSupport.symbolNames()
                    delegate: Row {
                        id: symbolRow
                        required property string modelData
                        width: 170
                        spacing: 6
                        CVSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: symbolRow.modelData
                            color: CVTheme.label
                            size: 16
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 140
                            text: symbolRow.modelData
                            elide: Text.ElideRight
                            font.pixelSize: 10
                            color: CVTheme.secondary
                        }
                    }
                }
            }
        }
    }

    ComponentTestCase {
        name: "CVSymbol"

        function test_aSymbolPaintsInItsColourAndAnUnknownOneNothing() {
            const symbol = createTemporaryObject(symbolComponent, stage,
                                                 {symbol: "stop.fill", color: "#00ff00"})
            verify(symbol.known)
            compare(symbol.width, 24)
            compare(symbol.height, 24)
            waitForRendering(symbol)
            let image = grabImage(symbol)
            verify(Qt.colorEqual(image.pixel(12, 12), "#00ff00"), image.pixel(12, 12))
            symbol.color = "#0000ff"
            image = grabImage(symbol)
            verify(Qt.colorEqual(image.pixel(12, 12), "#0000ff"))

            ignoreWarning(/No symbol image is mapped to "no.such.symbol"/)
            symbol.symbol = "no.such.symbol"
            verify(!symbol.known)
            image = grabImage(symbol)
            verify(Qt.colorEqual(image.pixel(12, 12), CVTheme.content))
        }

        function test_snapshots() {
            saveSnapshots(createTemporaryObject(gallery, stage), "symbols")
        }
    }
}

// The mark at an end of the scrolling tab pill that more tabs lie beyond that edge: the tabs fade
// into the bar, and a round chevron button over the fade scrolls them into view. Tabs also come
// into view when they take the keyboard focus, so the button stays out of the Tab order.
import QtQuick
import Corvane

Item {
    id: mark

    // Qt.LeftEdge or Qt.RightEdge: where the hidden tabs lie.
    property int edge: Qt.RightEdge
    readonly property bool trailing: edge === Qt.RightEdge

    signal clicked()

    width: 40
    height: 48

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: mark.trailing ? Qt.rgba(CVTheme.content.r, CVTheme.content.g,
                                               CVTheme.content.b, 0)
                                     : CVTheme.content
            }
            GradientStop { position: 0.55; color: CVTheme.content }
            GradientStop {
                position: 1
                color: mark.trailing ? CVTheme.content
                                     : Qt.rgba(CVTheme.content.r, CVTheme.content.g,
                                               CVTheme.content.b, 0)
            }
        }
    }

    Rectangle {
        id: button
        objectName: "overflowButton"
        x: mark.trailing ? mark.width - width - 2 : 2
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        radius: 12
        color: tap.pressed ? Qt.rgba(CVTheme.label.r, CVTheme.label.g, CVTheme.label.b, 0.16)
                           : hover.hovered ? CVTheme.surface : CVTheme.surfaceInset
        border.width: 0.5
        border.color: CVTheme.subtleBorder

        Accessible.role: Accessible.Button
        Accessible.name: L10n.string(mark.trailing ? "navigation.more_tabs_after"
                                                   : "navigation.more_tabs_before")
        Accessible.onPressAction: mark.clicked()

        CVSymbol {
            anchors.centerIn: parent
            symbol: mark.trailing ? "chevron.right" : "chevron.left"
            color: CVTheme.secondary
            size: 11
            Accessible.ignored: true
        }

        HoverHandler {
            id: hover
        }

        TapHandler {
            id: tap
            onTapped: mark.clicked()
        }
    }
}

// The menu bar panel: the live score and a few machine facts, six metric cards, the battery row,
// the top processes and a footer of shortcuts into the main window. Everything comes from
// `model`; every shortcut goes through `navigate`, which closes the panel. Nothing animates. Tab
// reaches every control in reading order with its focus ring, scrolled into sight; the arrow keys
// move between the metric cards. The focus starts on the first card.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: panel

    required property MenuBarPanelModel model
    // The monitor tab of the card under the pointer, -1 for none.
    property int hoveredTab: -1

    // Asks for a page of the main window; `tab` is -1 for none.
    signal navigate(int route, int tab)

    width: 360
    height: 728
    color: CVTheme.content
    LayoutMirroring.enabled: false

    CVFocusPlacement {
        first: cardRepeater.count > 0 ? cardRepeater.itemAt(0) : null
    }

    Flickable {
        id: scroller
        objectName: "panelScroller"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: divider.top
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        CVFocusInView {
            flickable: scroller
        }

        Column {
            id: content
            x: 12
            y: 12
            width: scroller.width - 24
            spacing: CVTheme.spacingStandard

            // Header: score row and facts row.
            Column {
                width: parent.width
                spacing: 9 // no spacing token is 9
                bottomPadding: CVTheme.spacingNarrow

                Row {
                    width: parent.width
                    spacing: 9 // no spacing token is 9
                    CVSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: panel.model.header.hasTotal ? "sun.max.fill"
                                                            : "gauge.with.dots.needle.50percent"
                        size: 22
                        color: panel.model.header.tint === PanelTint.Green ? CVTheme.green
                               : panel.model.header.tint === PanelTint.Orange ? CVTheme.orange
                               : CVTheme.secondary
                        Accessible.ignored: true
                    }
                    Text {
                        objectName: "scoreText"
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.model.header.score
                        font.pixelSize: 34 // the score numeral, larger than any text style
                        font.bold: true
                        color: CVTheme.label
                        // The score with its verdict and reasons, read as one line.
                        Accessible.name: L10n.spokenList([
                            panel.model.header.hasTotal
                            ? L10n.format("menupanel.a11y.score", [text])
                            : L10n.string("menupanel.a11y.no_score"),
                            panel.model.header.status, panel.model.header.subtitle])
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - x - 37
                        spacing: CVTheme.spacingHairline
                        Text {
                            objectName: "statusText"
                            textFormat: Text.PlainText
                            width: parent.width
                            text: panel.model.header.status
                            font.pixelSize: CVTheme.fontCallout
                            font.weight: Font.DemiBold
                            color: CVTheme.label
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: panel.model.header.subtitle
                            font.pixelSize: CVTheme.fontFootnote
                            color: CVTheme.secondary
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                    }
                    PanelIconButton {
                        objectName: "settingsButton"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "gearshape"
                        size: 14
                        help: L10n.string("route.settings")
                        onClicked: panel.navigate(AppNavigator.Settings, -1)
                    }
                }

                Row {
                    id: facts
                    width: parent.width
                    spacing: CVTheme.spacingSnug
                    Row {
                        id: chips
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: CVTheme.spacingSnug
                        Repeater {
                            model: panel.model.header.facts
                            Rectangle {
                                required property string modelData
                                width: Math.min(factText.implicitWidth + 10, 96)
                                height: factText.implicitHeight + 6
                                radius: CVTheme.radiusSmall
                                color: Qt.rgba(CVTheme.secondary.r, CVTheme.secondary.g, CVTheme.secondary.b, 0.1)
                                Text {
                                    id: factText
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    width: parent.width - 10
                                    text: parent.modelData
                                    font.pixelSize: CVTheme.fontFootnote
                                    font.weight: Font.Medium
                                    color: CVTheme.label
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                    Item {
                        width: Math.max(0, facts.width - chips.width - uptime.width - 10)
                        height: 1
                    }
                    Text {
                        id: uptime
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.model.header.uptime
                        font.pixelSize: CVTheme.fontFootnote
                        color: CVTheme.secondary
                        Accessible.name: L10n.string("monitor.host.uptime") + " " + text
                    }
                }
            }

            Grid {
                id: cards
                objectName: "metricCards"
                width: parent.width
                columns: 2
                columnSpacing: CVTheme.spacingStandard
                rowSpacing: CVTheme.spacingStandard

                // Left and Right step through the cards, Up and Down a row of two.
                CVFocusGroup {
                    id: cardArrows
                    repeater: cardRepeater
                }

                Repeater {
                    id: cardRepeater
                    // Kept by place, so a refresh refills the cards (and the focus stays).
                    model: CVValueListModel {
                        values: panel.model.cards
                    }
                    PanelMetricCard {
                        required property var entry
                        required property int index
                        card: entry
                        Keys.onLeftPressed: cardArrows.move(index, -1)
                        Keys.onRightPressed: cardArrows.move(index, 1)
                        Keys.onUpPressed: cardArrows.move(index, -cards.columns)
                        Keys.onDownPressed: cardArrows.move(index, cards.columns)
                        width: (cards.width - 8) / 2
                        hoveredTab: panel.hoveredTab
                        onHoverTaken: tab => panel.hoveredTab = tab
                        onHoverLeft: tab => {
                            if (panel.hoveredTab === tab)
                                panel.hoveredTab = -1
                        }
                        onActivated: tab => panel.navigate(AppNavigator.Monitor, tab)
                    }
                }
            }

            PanelBatteryRow {
                width: parent.width
                visible: panel.model.battery.shown
                battery: panel.model.battery
            }

            PanelProcessList {
                width: parent.width
                model: panel.model
                onOpenMonitor: tab => panel.navigate(AppNavigator.Monitor, tab)
            }
        }
    }

    Rectangle {
        id: divider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        height: 1
        color: CVTheme.separator
    }

    Row {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        leftPadding: CVTheme.spacingRelaxed
        rightPadding: CVTheme.spacingRelaxed
        topPadding: 7 // the footer's rows sit 7 from its edges; no spacing token is 7
        bottomPadding: 7 // as topPadding
        spacing: CVTheme.spacingSnug

        PanelIconButton {
            objectName: "cleanupButton"
            symbol: "trash"
            help: L10n.string("route.cleanup")
            onClicked: panel.navigate(AppNavigator.Cleanup, -1)
        }
        PanelIconButton {
            objectName: "diskMapButton"
            symbol: "square.grid.2x2"
            help: L10n.string("diskmap.title")
            onClicked: panel.navigate(AppNavigator.DiskMap, -1)
        }
        Item {
            width: footer.width - 24 - 2 * 28 - openMonitor.width - 15
            height: 1
        }
        Controls.AbstractButton {
            id: openMonitor
            objectName: "openMonitorButton"
            height: 26
            leftPadding: CVTheme.spacingSnug
            rightPadding: CVTheme.spacingSnug
            text: L10n.string("menupanel.open_monitor")
            focusPolicy: Qt.TabFocus
            Accessible.name: text
            contentItem: Row {
                spacing: CVTheme.spacingCompact
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: openMonitor.text
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: Font.Medium
                    color: CVTheme.accent
                }
                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "arrow.up.right"
                    size: 11
                    color: CVTheme.accent
                }
            }
            background: Item {}
            onClicked: panel.navigate(AppNavigator.Monitor, AppNavigator.Dashboard)

            CVFocusRing {
                cornerRadius: CVTheme.radiusSmall
            }
        }
    }
}

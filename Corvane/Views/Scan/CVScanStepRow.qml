// One row of the scan step list: the stage's symbol on a tile (with a check or warning badge once
// the stage is done), its title on at most two lines (the whole title as a tooltip where it is cut
// short), and a second line that says it is being read, how many items it found, or that it
// finished only partly. `row` is one `scanStepRow` of CVScanSupport.stepRows.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: stepRow

    // A `scanStepRow`, held as var: Qt 6.4's compiled bindings cannot read an enumeration out of a
    // property typed as a value type.
    required property var row
    // The journey has not started: every title in the label colour.
    property bool journeyIdle: false
    property bool reduceMotion: CVTheme.reduceMotion

    readonly property bool current: row.current
    readonly property int secondLine: row.secondLine

    objectName: "scan.step." + row.id
    // The tile is 30 square.
    implicitWidth: CVTheme.spacingStandard + 30 + CVTheme.spacingMedium
                   + Math.max(titleText.implicitWidth, secondLineItem.implicitWidth) + CVTheme.spacingStandard
    implicitHeight: Math.max(30, textColumn.height) + CVTheme.paddingRow

    // One entry of the step list, which the arrow keys move through.
    Accessible.role: Accessible.ListItem
    Accessible.name: row.accessibilityLabel

    HoverHandler {
        id: hover
    }

    // The whole title where two lines cut it short.
    Controls.ToolTip {
        objectName: "titleTip"
        visible: hover.hovered && titleText.truncated
        delay: 600
        text: stepRow.row.title
    }

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        radius: CVTheme.radiusSheet
        color: stepRow.current ? CVTheme.surfaceInset : "transparent"
    }

    CVFocusRing {
        outset: 0
        cornerRadius: CVTheme.radiusSheet
    }

    Item {
        id: tile
        objectName: "stepTile"
        x: CVTheme.spacingStandard
        width: 30
        height: 30
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true

        Rectangle {
            objectName: "tileFill"
            anchors.fill: parent
            radius: CVTheme.radiusField
            color: stepRow.current ? CVTheme.surface : CVTheme.surfaceInset
        }

        CVSymbol {
            objectName: "stageSymbol"
            anchors.centerIn: parent
            symbol: stepRow.row.symbol
            size: 14
            weight: Font.Medium
            color: stepRow.current ? CVTheme.label : CVTheme.secondary
        }

        Rectangle {
            objectName: "badge"
            visible: stepRow.row.completed
            width: 12
            height: 12
            radius: width / 2
            x: parent.width - width + CVTheme.spacingNarrow
            y: parent.height - height + CVTheme.spacingNarrow
            color: CVTheme.content

            CVSymbol {
                objectName: "badgeSymbol"
                anchors.centerIn: parent
                symbol: stepRow.row.partial ? "exclamationmark.circle.fill" : "checkmark.circle.fill"
                size: 11
                weight: Font.DemiBold
                color: stepRow.row.partial ? CVTheme.warning : CVTheme.secondary
            }
        }
    }

    Column {
        id: textColumn
        x: tile.x + tile.width + CVTheme.spacingMedium
        width: parent.width - x - CVTheme.spacingStandard
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingNarrow

        Text {
            id: titleText
            objectName: "stepTitle"
            width: parent.width
            text: stepRow.row.title
            textFormat: Text.PlainText
            // Between words only: a word too long for the narrow column is cut, not split.
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontCallout
            font.weight: stepRow.current ? Font.DemiBold : Font.Normal
            color: stepRow.current || stepRow.journeyIdle ? CVTheme.label : CVTheme.secondary
            Accessible.ignored: true
        }

        Item {
            id: secondLineItem
            objectName: "secondLine"
            visible: stepRow.secondLine !== CVScanStepLine.None
            width: parent.width
            implicitWidth: stepRow.secondLine === CVScanStepLine.Reading ? readingRow.width
                                                                        : detailText.implicitWidth
            height: visible ? Math.max(readingRow.height, detailText.implicitHeight) : 0

            Row {
                id: readingRow
                objectName: "readingLine"
                visible: stepRow.secondLine === CVScanStepLine.Reading
                spacing: CVTheme.spacingTight

                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: stepRow.row.secondLineText
                    font.pixelSize: CVTheme.fontCaption
                    font.weight: CVTheme.weightCaption
                    color: CVTheme.secondary
                    Accessible.ignored: true
                }

                CVScanActivityDots {
                    objectName: "activityDots"
                    anchors.verticalCenter: parent.verticalCenter
                    reduceMotion: stepRow.reduceMotion
                    visible: stepRow.current
                }
            }

            Text {
                id: detailText
                objectName: "detailLine"
                visible: stepRow.secondLine === CVScanStepLine.Count
                         || stepRow.secondLine === CVScanStepLine.Partial
                width: parent.width
                text: stepRow.row.secondLineText
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCaption
                font.weight: CVTheme.weightCaption
                color: CVTheme.secondary
                Accessible.ignored: true
            }
        }
    }
}

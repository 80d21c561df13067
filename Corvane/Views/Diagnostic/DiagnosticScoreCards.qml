// The score card (the live score as a ring with its verdict and the load, space and memory bars;
// its title's tooltip says what the score rests on) beside the live hints card, equally wide.
// Assistive technologies read the score and each of its parts as one line, its name and value
// out of 100 (or that there is no reading yet), and each hint as its text.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVEqualSplit {
    id: split

    required property DiagnosticPageModel model

    function tintColour(tint) {
        switch (tint) {
        case DiagnosticPageModel.Success: return CVTheme.success
        case DiagnosticPageModel.Warning: return CVTheme.warning
        case DiagnosticPageModel.Danger: return CVTheme.danger
        default: return CVTheme.secondary
        }
    }

    spacing: CVTheme.spacingStandard

    // One domain: its name, a bar filled to the score (never under 4 points) and the score.
    component ScoreLine: Row {
        id: line
        property string name
        property var score: null
        property color tint
        readonly property bool hasScore: score !== null && score !== undefined
        spacing: CVTheme.spacingCompact
        height: Math.max(nameText.implicitHeight, valueText.implicitHeight)
        Accessible.role: Accessible.StaticText
        Accessible.name: hasScore ? L10n.format("diag.a11y.score_part", [name, score])
                                  : L10n.format("diag.a11y.no_score", [name])

        Text {
            id: nameText
            objectName: "scoreName"
            width: 56
            anchors.verticalCenter: parent.verticalCenter
            text: line.name
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.secondary
            Accessible.ignored: true
        }

        Item {
            id: bar
            width: Math.max(0, line.width - 56 - 28 - 2 * line.spacing)
            height: 6
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: CVTheme.surfaceInset
            }
            Rectangle {
                objectName: "scoreFill"
                visible: line.hasScore
                height: parent.height
                width: line.hasScore ? Math.max(4, bar.width * Math.min(line.score, 100) / 100) : 0
                radius: height / 2
                color: line.tint
            }
        }

        Text {
            id: valueText
            objectName: "scoreValue"
            width: 28
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: line.hasScore ? String(line.score) : "\u2014"
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontSubheadline
            color: CVTheme.secondary
            Accessible.ignored: true
        }
    }

    // Each card takes the column's full height; the column's height comes from the card's content.
    component FullHeightCard: Item {
        default property alias content: card.content
        implicitHeight: card.implicitHeight
        height: implicitHeight

        CVCard {
            id: card
            width: parent.width
            height: split.columnHeight
            padding: CVTheme.spacingRelaxed
        }
    }

    leftContent: FullHeightCard {

        Column {
            width: parent.width
            spacing: CVTheme.spacingRelaxed

            CVSectionTitle {
                id: scoreTitle
                objectName: "scoreTitle"
                width: parent.width
                title: L10n.string("diag.score.title")

                HoverHandler { id: titleHover }
                Controls.ToolTip.visible: titleHover.hovered
                Controls.ToolTip.text: split.model.scoreMeta
                Controls.ToolTip.delay: 500
            }

            Row {
                width: parent.width
                spacing: CVTheme.spacingLoose

                // The ring's figures are read as one line: the score out of 100, then the verdict
                // and what the score rests on.
                Item {
                    id: scoreGauge
                    objectName: "scoreGauge"
                    anchors.verticalCenter: parent.verticalCenter
                    width: ring.width
                    height: ring.height
                    Accessible.role: Accessible.StaticText
                    Accessible.name: ring.hasTotal ? L10n.format("diag.a11y.score_part",
                                                                 [scoreTitle.title, ring.total])
                                                   : L10n.format("diag.a11y.no_score",
                                                                 [scoreTitle.title])
                    Accessible.description: L10n.spokenList([split.model.statusTitle,
                                                             split.model.scoreMeta])

                    CVRing {
                        id: ring
                        objectName: "scoreRing"
                        readonly property var total: split.model.total
                        readonly property bool hasTotal: total !== null && total !== undefined
                        progress: hasTotal ? total / 100 : 0
                        lineWidth: 8
                        size: 96
                        tint: split.tintColour(split.model.tint)
                        center: hasTotal ? String(total) : "\u2014"
                        caption: split.model.statusTitle
                        Accessible.ignored: true
                    }
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - scoreGauge.width - parent.spacing
                    spacing: CVTheme.spacingStandard

                    ScoreLine {
                        objectName: "scoreLoad"
                        width: parent.width
                        name: L10n.string("diag.score.load")
                        score: split.model.loadScore
                        tint: CVTheme.chart2
                    }
                    ScoreLine {
                        objectName: "scoreSpace"
                        width: parent.width
                        name: L10n.string("diag.score.space")
                        score: split.model.spaceScore
                        tint: CVTheme.chart3
                    }
                    ScoreLine {
                        objectName: "scoreMemory"
                        width: parent.width
                        name: L10n.string("diag.score.memory")
                        score: split.model.memoryScore
                        tint: CVTheme.chart1
                    }
                }
            }
        }
    }

    rightContent: FullHeightCard {

        Column {
            objectName: "liveHints"
            width: parent.width
            spacing: CVTheme.spacingStandard

            CVSectionTitle {
                width: parent.width
                title: L10n.string("diag.live.title")
            }

            Repeater {
                model: split.model.liveHints
                Text {
                    id: hint
                    required property string modelData
                    objectName: "liveHint"
                    width: parent.width
                    text: "\u00b7 " + hint.modelData
                    Accessible.name: hint.modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pointSize: CVSupport.pointSize(12.5)
                    color: CVTheme.secondary
                }
            }
        }
    }
}

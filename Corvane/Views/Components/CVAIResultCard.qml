// The assistant's review shown as a compact, selectable card of short blocks: labelled lines as
// label and text, headings of the lines below them in the label's weight from the edge, other
// lines and sentences behind a dot, in a scroll area at most 180 points high, on a recessed
// rounded well. The text is shown as plain text, never rich text.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: card

    property string text

    readonly property var blocks: CVSupport.aiResultBlocks(text)
    readonly property real maximumScrollHeight: 180
    // The label column fits the longest label, up to a third of the card, and never narrows below
    // its longest word, so labels wrap only between words.
    readonly property real labelWidth: {
        let whole = 0
        let word = 0
        for (const block of blocks) {
            if (!block.labeled)
                continue
            whole = Math.max(whole, labelMetrics.advanceWidth(block.label))
            for (const part of block.label.split(/\s+/))
                word = Math.max(word, labelMetrics.advanceWidth(part))
        }
        return Math.max(56, Math.ceil(Math.min(whole, Math.max(width / 3, word))) + 1)
    }

    implicitWidth: 320
    implicitHeight: scroll.height + 2 * CVTheme.spacingRelaxed

    FontMetrics {
        id: labelMetrics
        font.pixelSize: CVTheme.fontSubheadline
        font.weight: Font.DemiBold
    }

    Rectangle {
        objectName: "resultWell"
        anchors.fill: parent
        radius: CVTheme.radiusCard
        color: CVTheme.surfaceInset
    }

    Flickable {
        id: scroll
        objectName: "resultScroll"
        x: CVTheme.spacingRelaxed
        y: CVTheme.spacingRelaxed
        width: parent.width - 2 * CVTheme.spacingRelaxed
        height: Math.min(contentHeight, card.maximumScrollHeight)
        contentWidth: width
        contentHeight: rows.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        Controls.ScrollBar.vertical: Controls.ScrollBar {
            objectName: "resultScrollBar"
            policy: scroll.contentHeight > scroll.height ? Controls.ScrollBar.AlwaysOn
                                                         : Controls.ScrollBar.AlwaysOff
        }

        Column {
            id: rows
            width: scroll.width
            spacing: CVTheme.spacingCompact

            Repeater {
                model: card.blocks
                delegate: Item {
                    id: block

                    required property var modelData
                    required property int index

                    objectName: "block_" + index
                    width: rows.width
                    height: Math.max(body.height, block.modelData.labeled ? labelText.height : 11)
                            + 2 * CVTheme.spacingHairline

                    Text {
                        id: labelText
                        objectName: "blockLabel"
                        visible: block.modelData.labeled
                        y: CVTheme.spacingHairline
                        width: card.labelWidth
                        text: block.modelData.label
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: CVTheme.fontSubheadline
                        font.weight: Font.DemiBold
                        color: CVTheme.secondary
                    }

                    Rectangle {
                        objectName: "blockDot"
                        visible: !block.modelData.labeled && !block.modelData.heading
                        y: CVTheme.spacingHairline + CVTheme.spacingCompact
                        width: 5
                        height: 5
                        radius: width / 2
                        color: CVTheme.tertiary
                    }

                    TextEdit {
                        id: body
                        objectName: "blockBody"
                        x: block.modelData.heading ? 0
                           : (block.modelData.labeled ? card.labelWidth : 5) + CVTheme.spacingStandard
                        y: CVTheme.spacingHairline
                        width: block.width - x
                        text: block.modelData.body
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        readOnly: true
                        selectByMouse: true
                        font.pointSize: CVSupport.pointSize(12.5)
                        font.weight: block.modelData.heading ? Font.DemiBold : Font.Normal
                        color: block.modelData.heading ? CVTheme.secondary : CVTheme.label
                        selectionColor: CVTheme.surfaceSelected
                        selectedTextColor: CVTheme.label
                    }
                }
            }
        }
    }
}

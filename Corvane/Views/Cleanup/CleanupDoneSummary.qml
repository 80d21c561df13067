// The summary after a Trash run: how many items were cleaned and how much space was freed or moved
// to the Trash; which items failed, grouped by why, with the raw error texts; a way back to the
// preview to review the failed items; and the Done button (Return).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: summary

    required property CleanupPageModel model
    readonly property cleanupDoneSummary values: model.doneSummary
    // Where the focus goes as the summary appears.
    readonly property Item firstFocus: finishButton

    focus: true
    Keys.onReturnPressed: summary.model.finishSummary()
    Keys.onEnterPressed: summary.model.finishSummary()

    Column {
        anchors.centerIn: parent
        // At most 560 points wide.
        width: Math.min(parent.width - 2 * CVTheme.paddingPage, 560)
        spacing: CVTheme.spacingRelaxed

        Text {
            objectName: "doneTitle"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: summary.values.title
            Accessible.role: Accessible.Heading
            Accessible.name: text
            // The summary's own title size.
            font.pixelSize: CVTheme.fontSheetTitle
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
        Text {
            objectName: "doneSummaryLine"
            textFormat: Text.PlainText
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: summary.values.summaryLine
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: CVTheme.fontBody
            font.weight: CVTheme.weightBody
            color: CVTheme.secondary
            CleanupHelpTip { text: summary.values.storageHelp }
        }
        // The failed items' count; a link back to the preview while it still holds them.
        CVPlainButton {
            objectName: "unprocessed"
            readonly property bool canReview: summary.values.canReview
            readonly property string text: summary.values.unprocessedText
            visible: summary.values.failureCount > 0
            enabled: canReview
            activeFocusOnTab: canReview
            anchors.horizontalCenter: parent.horizontalCenter
            title: canReview ? summary.values.reviewText : text
            Accessible.role: canReview ? Accessible.Button : Accessible.StaticText
            onClicked: summary.model.reviewFailedItems()
            Row {
                spacing: CVTheme.spacingTight
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: summary.values.unprocessedText
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: CVTheme.weightCallout
                    color: CVTheme.warning
                    Accessible.ignored: true
                }
                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: summary.values.canReview
                    symbol: "chevron.right"
                    // The review link's chevron.
                    size: 9
                    weight: Font.DemiBold
                    color: CVTheme.warning
                    Accessible.ignored: true
                }
            }
        }
        Flickable {
            visible: summary.values.failureCount > 0 && summary.values.failureGroups.length > 0
            width: parent.width
            // The failure list's largest height.
            height: Math.min(240, groupsColumn.implicitHeight)
            contentHeight: groupsColumn.implicitHeight
            clip: true
            Column {
                id: groupsColumn
                width: parent.width
                spacing: CVTheme.spacingRelaxed
                Repeater {
                    model: summary.values.failureGroups
                    Column {
                        id: groupDelegate
                        required property var modelData
                        width: groupsColumn.width
                        spacing: CVTheme.spacingTight
                        CleanupDisclosure {
                            objectName: "failureGroup"
                            title: groupDelegate.modelData.title
                            Repeater {
                                model: groupDelegate.modelData.failures
                                Column {
                                    id: failureDelegate
                                    required property var modelData
                                    // The failure's name and path, close together.
                                    spacing: CVTheme.spacingNarrow
                                    topPadding: CVTheme.spacingTight
                                    bottomPadding: CVTheme.spacingTight
                                    Text {
                                        text: failureDelegate.modelData.name
                                        textFormat: Text.PlainText
                                        font.pixelSize: CVTheme.fontBody
                                        font.weight: Font.Medium
                                        color: CVTheme.label
                                    }
                                    TextEdit {
                                        text: failureDelegate.modelData.path
                                        textFormat: TextEdit.PlainText
                                        readOnly: true
                                        selectByMouse: true
                                        font.pixelSize: CVTheme.fontCaption
                                        font.weight: CVTheme.weightCaption
                                        color: CVTheme.secondary
                                    }
                                }
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: groupDelegate.modelData.reason
                            font.pixelSize: CVTheme.fontCaption
                            font.weight: CVTheme.weightCaption
                            color: CVTheme.secondary
                        }
                    }
                }
            }
        }
        CleanupDisclosure {
            id: technicalDetails
            objectName: "technicalDetails"
            visible: summary.values.failureCount > 0 && summary.values.errorsText !== ""
            width: parent.width
            title: L10n.string("cleanup.technical_details")
            Flickable {
                objectName: "technicalDetailsText"
                // At most 520 points wide, inside the disclosure's indent.
                width: Math.min(520, technicalDetails.width - CVTheme.spacingLoose)
                // The error texts' largest height.
                height: Math.min(120, errorsText.implicitHeight)
                contentHeight: errorsText.implicitHeight
                clip: true
                TextEdit {
                    id: errorsText
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    // Paths have no spaces to break at.
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    textFormat: TextEdit.PlainText
                    text: summary.values.errorsText
                    font.pixelSize: CVTheme.fontCaption
                    font.weight: CVTheme.weightCaption
                    color: CVTheme.label
                }
            }
        }
        CVButton {
            id: finishButton
            objectName: "cleanup.finish"
            anchors.horizontalCenter: parent.horizontalCenter
            kind: CVButton.Prominent
            title: L10n.string("cleanup.finish")
            onClicked: summary.model.finishSummary()
        }
    }
}

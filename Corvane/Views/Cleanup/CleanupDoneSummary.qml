// The summary after a Trash run: how many items were cleaned and how much space was freed or moved
// to the Trash; which items failed, grouped by why, with the raw error texts; a way back to the
// preview to review the failed items; and the Done button (Return).
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: summary

    required property CleanupPageModel model
    readonly property var values: model.doneSummary

    focus: true
    Keys.onReturnPressed: summary.model.finishSummary()
    Keys.onEnterPressed: summary.model.finishSummary()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 12

        Text {
            objectName: "doneTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.string(summary.values.titleKey || "cleanup.done.title")
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
        Text {
            objectName: "doneSummaryLine"
            visible: (summary.values.summaryKey || "") !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: visible ? L10n.format(summary.values.summaryKey, summary.values.summaryArguments) : ""
            font.pixelSize: 13
            color: CVTheme.secondary
            CleanupHelpTip {
                text: summary.values.succeeded > 0 ? L10n.string("cleanup.done.storage_help") : ""
            }
        }
        // The failed items' count; a link back to the preview while it still holds them.
        Row {
            objectName: "unprocessed"
            readonly property bool canReview: summary.values.canReview === true
            readonly property string text: L10n.format("cleanup.done.unprocessed",
                                                       [summary.values.failureCount || 0])
            visible: summary.values.failureCount > 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Accessible.role: canReview ? Accessible.Button : Accessible.StaticText
            Accessible.name: canReview
                ? L10n.format("cleanup.done.review_unprocessed", [summary.values.failureCount || 0])
                : text
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: parent.text
                font.pixelSize: 12
                color: CVTheme.warning
            }
            CVSymbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: parent.canReview
                symbol: "chevron.right"
                size: 9
                weight: Font.DemiBold
                color: CVTheme.warning
            }
            TapHandler {
                enabled: parent.canReview
                onTapped: summary.model.reviewFailedItems()
            }
        }
        Flickable {
            visible: summary.values.failureCount > 0 && (summary.values.failureGroups || []).length > 0
            width: parent.width
            height: Math.min(240, groupsColumn.implicitHeight)
            contentHeight: groupsColumn.implicitHeight
            clip: true
            Column {
                id: groupsColumn
                width: parent.width
                spacing: 12
                Repeater {
                    model: summary.values.failureGroups || []
                    Column {
                        required property var modelData
                        width: groupsColumn.width
                        spacing: 4
                        CleanupDisclosure {
                            objectName: "failureGroup"
                            title: L10n.string(modelData.titleKey) + " · " + modelData.failures.length
                            Repeater {
                                model: modelData.failures
                                Column {
                                    required property var modelData
                                    spacing: 3
                                    topPadding: 4
                                    bottomPadding: 4
                                    Text { text: modelData.name; font.weight: Font.Medium; color: CVTheme.label }
                                    TextEdit {
                                        text: modelData.path
                                        readOnly: true
                                        selectByMouse: true
                                        font.pixelSize: 10
                                        color: CVTheme.secondary
                                    }
                                }
                            }
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: L10n.string(modelData.reasonKey)
                            font.pixelSize: 10
                            color: CVTheme.secondary
                        }
                    }
                }
            }
        }
        CleanupDisclosure {
            objectName: "technicalDetails"
            visible: summary.values.failureCount > 0 && (summary.values.errors || []).length > 0
            width: parent.width
            title: L10n.string("cleanup.technical_details")
            Flickable {
                width: 520
                height: Math.min(120, errorsText.implicitHeight)
                contentHeight: errorsText.implicitHeight
                clip: true
                TextEdit {
                    id: errorsText
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    text: (summary.values.errors || []).join("\n")
                    font.pixelSize: 10
                    color: CVTheme.label
                }
            }
        }
        Controls.Button {
            objectName: "cleanup.finish"
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.string("cleanup.finish")
            highlighted: true
            onClicked: summary.model.finishSummary()
        }
    }
}

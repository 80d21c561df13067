// One finding: its severity symbol, title (with the assistant's tag for its own findings) and
// detail, and at the trailing end its measured value, its primary action and the menu of its
// secondary action. A secondary click opens the context menu, which adds copying the finding and
// asking the assistant. Texts are shown as plain text. The row is a Tab stop of its own, read as
// one list item (severity and title, then detail and value), whose Menu key opens that menu.
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: row

    property DiagnosticPageModel pageModel: null
    // A finding as the model's groups hold it.
    required property var finding

    readonly property color severityColour:
        finding.severity === DiagnosticFindingSeverity.High ? CVTheme.danger
        : finding.severity === DiagnosticFindingSeverity.Warning ? CVTheme.warning
        : CVTheme.secondary
    readonly property bool hasAction: finding.hasAction
    // A finding has at most one secondary action.
    readonly property var secondary: finding.secondary.length > 0 ? finding.secondary[0] : null

    readonly property string severityName: L10n.string(
        finding.severity === DiagnosticFindingSeverity.High ? "finding.sev.high"
        : finding.severity === DiagnosticFindingSeverity.Warning ? "finding.sev.warn"
        : "finding.sev.info")

    objectName: "finding." + finding.id
    implicitHeight: layout.implicitHeight
    height: implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: L10n.format(finding.isAI ? "diag.a11y.finding_ai" : "diag.a11y.finding",
                                 [severityName, finding.title])
    Accessible.description: L10n.spokenList([finding.detail, finding.metric])
    Keys.onPressed: event => {
        if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
            contextMenu.popupFrom(row)
            event.accepted = true
        }
    }

    CVRowHover {
        anchors.fill: parent
        cornerRadius: CVTheme.radiusChip
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => contextMenu.popup(row, mouse.x, mouse.y)
    }

    RowLayout {
        id: layout
        width: parent.width
        spacing: CVTheme.spacingStandard

        CVSymbol {
            objectName: "severitySymbol"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: CVTheme.spacingPixel
            symbol: row.finding.severity === DiagnosticFindingSeverity.Info ? "info.circle" : "exclamationmark.circle"
            color: row.severityColour
            size: 14
            Accessible.role: Accessible.Graphic
            Accessible.name: row.severityName
        }

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: CVTheme.spacingNarrow

            Row {
                width: parent.width
                spacing: CVTheme.spacingCompact

                Text {
                    id: titleText
                    objectName: "findingTitle"
                    width: Math.min(implicitWidth, parent.width - (aiTag.visible ? aiTag.width + 6 : 0))
                    text: row.finding.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: CVTheme.fontBody
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                    Accessible.ignored: true
                }

                CVTag {
                    id: aiTag
                    objectName: "aiTag"
                    visible: row.finding.isAI
                    // On the title's first line.
                    y: Math.max(0, (titleText.font.pixelSize * 1.25 - height) / 2)
                    text: L10n.string("common.ai")
                    tone: CVTag.Accent

                    HoverHandler { id: tagHover }
                    Controls.ToolTip.visible: tagHover.hovered
                    Controls.ToolTip.text: L10n.string("diag.source_ai_help")
                    Controls.ToolTip.delay: 500
                }
            }

            Text {
                objectName: "findingDetail"
                visible: row.finding.detail !== ""
                width: parent.width
                text: row.finding.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.secondary
                Accessible.ignored: true
            }
        }

        Column {
            Layout.alignment: Qt.AlignTop
            spacing: CVTheme.spacingTight

            Text {
                objectName: "findingMetric"
                visible: row.finding.metric !== ""
                anchors.right: parent.right
                text: row.finding.metric
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCallout
                font.weight: Font.Bold
                color: row.severityColour
                Accessible.ignored: true
            }

            Row {
                anchors.right: parent.right
                spacing: CVTheme.spacingStandard

                CVPlainButton {
                    objectName: "findingAction"
                    visible: row.hasAction
                    title: row.finding.actionTitle
                    implicitWidth: actionText.implicitWidth + 8
                    implicitHeight: actionText.implicitHeight + 4
                    onClicked: row.pageModel.perform(row.finding.id, row.finding.action)
                    onContextMenuRequested: contextMenu.popupFrom(this)

                    Text {
                        id: actionText
                        anchors.centerIn: parent
                        text: row.finding.actionTitle
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        font.pixelSize: CVTheme.fontCallout
                        font.weight: Font.Medium
                        color: CVTheme.accent
                    }
                }

                CVPlainButton {
                    id: optionsButton
                    objectName: "findingOptions"
                    visible: row.secondary !== null
                    title: row.finding.optionsName
                    implicitWidth: 20
                    implicitHeight: 18
                    onClicked: optionsMenu.popupFrom(optionsButton)

                    CVSymbol {
                        anchors.centerIn: parent
                        symbol: "ellipsis"
                        color: CVTheme.secondary
                        size: 14
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    CVFocusRing {
        cornerRadius: CVTheme.radiusChip
    }

    DiagnosticMenu {
        id: optionsMenu
        objectName: "findingOptionsMenu"
        DiagnosticMenuItem {
            visible: row.secondary !== null
            text: row.secondary ? row.secondary.title : ""
            onTriggered: row.pageModel.perform(row.finding.id, row.secondary.action)
        }
    }

    DiagnosticMenu {
        id: contextMenu
        objectName: "findingContextMenu"

        DiagnosticMenuItem {
            objectName: "contextPrimary"
            visible: row.hasAction
            text: row.finding.actionTitle
            onTriggered: row.pageModel.perform(row.finding.id, row.finding.action)
        }
        DiagnosticMenuItem {
            objectName: "contextSecondary"
            visible: row.secondary !== null
            text: row.secondary ? row.secondary.title : ""
            onTriggered: row.pageModel.perform(row.finding.id, row.secondary.action)
        }
        Controls.MenuSeparator {
            contentItem: Rectangle {
                implicitHeight: 0.5
                color: CVTheme.separator
            }
        }
        DiagnosticMenuItem {
            objectName: "contextCopy"
            text: L10n.string("context.copy_finding")
            symbol: "doc.on.doc"
            onTriggered: row.pageModel.copyFinding(row.finding.id)
        }
        DiagnosticMenuItem {
            objectName: "contextAsk"
            text: L10n.string("context.ask_vavavo")
            symbol: "sparkles"
            onTriggered: row.pageModel.askAssistant()
        }
    }
}

// The bar along the bottom of a page whose items the user selects and then moves to the Trash:
// the selection summed up, the caller's status view beneath it (the default content), the clean
// button, and while the action runs (`progress` a number, not null) a progress line. The button
// is disabled while `canClean` is false or the action runs.
import QtQuick
import Corvane

Item {
    id: bar

    property int selectedCount: 0
    // Already formatted by the caller.
    property string selectedBytes
    property bool canClean: false
    // The fraction done of a running action; null while nothing runs.
    property var progress: null
    // The action button's identifier (its objectName) for the page's tests and tools.
    property string buttonIdentifier
    property string actionHelp
    default property alias status: statusArea.data

    readonly property bool running: progress !== null && progress !== undefined
    readonly property string summary: selectedCount === 0
        ? L10n.string("cleanup.none_selected")
        : L10n.format("cleanup.selected_line", [selectedCount, selectedBytes])

    signal action()

    implicitWidth: 2 * CVTheme.paddingPage + summaryText.implicitWidth
                   + 2 * CVTheme.spacingRelaxed + CVTheme.spacingStandard + button.implicitWidth
    implicitHeight: column.implicitHeight + 2 * CVTheme.spacingMedium

    Rectangle {
        anchors.fill: parent
        color: CVTheme.surface
    }

    Column {
        id: column
        x: CVTheme.paddingPage
        // The bar's vertical padding.
        y: CVTheme.spacingMedium
        width: parent.width - 2 * CVTheme.paddingPage
        // Between the summary and the progress line.
        spacing: CVTheme.spacingMedium

        Item {
            width: parent.width
            height: Math.max(texts.height, button.height)

            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: button.left
                // Spacing, a spacer and spacing again.
                anchors.rightMargin: 2 * CVTheme.spacingRelaxed + CVTheme.spacingStandard
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingHairline

                Text {
                    id: summaryText
                    objectName: "selectionSummary"
                    width: parent.width
                    text: bar.summary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: Font.Medium
                    color: CVTheme.label
                }

                Item {
                    id: statusArea
                    width: parent.width
                    height: childrenRect.height
                }
            }

            CVButton {
                id: button
                objectName: bar.buttonIdentifier
                kind: CVButton.Prominent
                size: CVButton.Large
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                minimumWidth: 128
                title: L10n.string("cleanup.clean_selected")
                symbol: "trash"
                help: bar.actionHelp
                // The selection it acts on, told with the button.
                Accessible.description: bar.actionHelp !== ""
                                        ? L10n.format("a11y.selection_action", [bar.summary, bar.actionHelp])
                                        : bar.summary
                enabled: bar.canClean && !bar.running
                onClicked: bar.action()
            }
        }

        CVWorkProgressView {
            objectName: "actionProgress"
            visible: bar.running
            width: parent.width
            height: visible ? implicitHeight : 0
            value: bar.running ? bar.progress : 0
            title: L10n.string("aitools.moving")
        }
    }

    // The divider along the top edge.
    Rectangle {
        objectName: "topDivider"
        width: parent.width
        height: CVTheme.lineRegular
        color: CVTheme.separator
    }
}

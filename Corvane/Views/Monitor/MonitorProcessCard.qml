// The process card under the processor and memory panes: a title over the pane's process rows,
// with the row of the navigator's focused process highlighted.
import QtQuick
import Corvane

CVCard {
    id: card

    property string title
    property var processes: []

    padding: CVTheme.spacingRelaxed

    Column {
        width: parent.width
        spacing: CVTheme.spacingStandard

        CVSectionTitle {
            width: parent.width
            title: card.title
        }

        CVTopProcessList {
            objectName: "paneProcessList"
            width: parent.width
            processes: card.processes
            highlightPID: AppNavigator.monitorFocusPID === undefined ? null
                                                                    : AppNavigator.monitorFocusPID
        }
    }
}

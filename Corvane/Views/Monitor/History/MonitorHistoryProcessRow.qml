// A process of the sample details: its name and value, the pid and program (selectable), the
// link to the software page for an application bundle, the quit button while an event is shown,
// and a context menu to reveal the bundle and copy the name with the pid.
import QtQuick
import Corvane

Item {
    id: processRow

    required property monitorHistoryProcess row
    required property MonitorHistoryPaneModel history

    implicitHeight: column.implicitHeight + 8
    height: implicitHeight

    CVRowHover {
        anchors.fill: parent
        cornerRadius: CVTheme.radiusChip
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: if (processRow.row.hasIdentity) menu.popup()
    }

    Column {
        id: column
        x: 6
        y: 4
        width: parent.width - 12
        spacing: CVTheme.spacingNarrow

        Item {
            width: parent.width
            height: Math.max(name.implicitHeight, quitButton.visible ? quitButton.height : 0,
                             value.implicitHeight)

            Text {
                id: name
                objectName: "processName"
                width: parent.width - trailing.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: processRow.row.name
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontBody
                font.weight: Font.Medium
                color: CVTheme.label
            }

            Row {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingStandard

                Text {
                    id: value
                    objectName: "processValue"
                    anchors.verticalCenter: parent.verticalCenter
                    text: processRow.row.value
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCaption
                    color: CVTheme.label
                }

                CVButton {
                    id: quitButton
                    objectName: "quitProcess"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: processRow.row.quitShown
                    implicitHeight: 22
                    title: L10n.string("history.exit")
                    enabled: processRow.history.quitEnabled
                    onClicked: processRow.history.askExit(processRow.row.row)
                }
            }
        }

        TextEdit {
            objectName: "processDetail"
            width: parent.width
            text: processRow.row.detail
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: processRow.row.hasIdentity
            wrapMode: TextEdit.Wrap
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.secondary
            selectionColor: CVTheme.accent
        }

        CVPlainButton {
            objectName: "openSoftware"
            visible: processRow.row.software
            title: L10n.string("history.software")
            implicitWidth: link.implicitWidth
            implicitHeight: link.implicitHeight + 2
            width: implicitWidth
            height: implicitHeight
            onClicked: processRow.history.openSoftware(processRow.row.row)

            Text {
                id: link
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.string("history.software")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCaption
                color: CVTheme.accent
            }
        }
    }

    CVSymbolMenu {
        id: menu
        objectName: "processMenu"
        entries: (processRow.row.software
                  ? [{item: "reveal", title: L10n.string("diskmap.reveal"), symbol: "folder"},
                     {item: "software", title: L10n.string("history.software"),
                      symbol: "square.grid.2x2"}]
                  : []).concat([{item: "divider"},
                                {item: "copyPID", title: L10n.string("context.copy_pid"),
                                 symbol: "doc.on.doc"}])
        onChosen: entry => {
            if (entry.item === "reveal")
                processRow.history.reveal(processRow.row.row)
            else if (entry.item === "software")
                processRow.history.openSoftware(processRow.row.row)
            else if (entry.item === "copyPID")
                CVSupport.copyPath(processRow.history.copyPIDText(processRow.row.row))
        }
    }
}

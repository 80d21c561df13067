// One card of findings of a kind: the kind as a tag with the number of findings, then the rows,
// hairlines between them. Assistive technologies read it as a list named by its kind and count.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

CVCard {
    id: card

    property DiagnosticPageModel pageModel: null
    // A group as the model's groups hold it.
    property var group: ({kind: "", title: "", count: "", items: []})

    objectName: "findingCard." + group.kind
    padding: CVTheme.spacingRelaxed
    Accessible.role: Accessible.List
    Accessible.name: L10n.spokenList([group.title, group.count])

    Column {
        width: parent.width
        spacing: CVTheme.spacingMedium

        Row {
            spacing: CVTheme.spacingStandard

            CVTag {
                objectName: "kindTag"
                anchors.verticalCenter: parent.verticalCenter
                text: card.group.title
            }
            Text {
                objectName: "groupCount"
                anchors.verticalCenter: parent.verticalCenter
                text: card.group.count
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontSubheadline
                color: CVTheme.tertiary
            }
        }

        Column {
            id: findingRows
            width: parent.width
            spacing: 0

            Repeater {
                // Kept by place, so a refreshed report refills the rows (and the focus stays).
                model: CVValueListModel {
                    values: card.group.items
                }
                Column {
                    id: findingEntry
                    required property var entry
                    required property int index
                    width: findingRows.width
                    DiagnosticFindingRow {
                        width: parent.width
                        pageModel: card.pageModel
                        finding: findingEntry.entry
                    }
                    Item {
                        objectName: "rowSeparator"
                        visible: findingEntry.index < card.group.items.length - 1
                        width: parent.width
                        height: visible ? 12.5 : 0
                        CVRowSeparator {
                            width: parent.width
                            y: 6
                            leading: 0
                        }
                    }
                }
            }
        }
    }
}

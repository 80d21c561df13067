// The software page's header: the list-kind tabs, the count of what the search lets through, and
// the toolbar (search field, sort order, the assistant's busy line, the rescan button) on the same
// row when it fits, else on a second row. While the scan entry card is shown, the tabs alone.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVPageBar {
    id: header

    required property SoftwarePageModel model
    readonly property alias searchField: searchInput
    readonly property bool oneRow: leading.implicitWidth + toolbar.implicitWidth + 8 + 10
                                   <= width - 2 * horizontalPadding

    Item {
        width: parent.width
        implicitHeight: header.oneRow || !toolbar.visible
                        ? Math.max(leading.implicitHeight, toolbar.visible ? toolbar.implicitHeight : 0)
                        : leading.implicitHeight + 8 + toolbar.implicitHeight
        height: implicitHeight

        Row {
            id: leading
            spacing: CVTheme.spacingMedium
            y: header.oneRow ? (parent.height - height) / 2 : 0

            CVGlassTabs {
                objectName: "software.kindTabs"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: L10n.string("route.software")
                tabs: [{id: SoftwareListChoice.Apps, title: L10n.string("software.tab.apps")},
                       {id: SoftwareListChoice.Tools, title: L10n.string("software.tab.cli")}]
                selection: header.model.listKind
                onActivated: id => header.model.listKind = id
            }
            Text {
                objectName: "software.count"
                anchors.verticalCenter: parent.verticalCenter
                visible: header.model.showsCount
                textFormat: Text.PlainText
                text: String(header.model.count)
                font.pixelSize: CVTheme.fontCaption
                color: CVTheme.secondary
            }
        }

        Row {
            id: toolbar
            objectName: "software.toolbar"
            visible: header.model.showsToolbar
            spacing: CVTheme.spacingStandard
            x: header.oneRow ? parent.width - width : 0
            y: header.oneRow ? (parent.height - height) / 2 : leading.height + 8

            // Search field: a Tab stop with the accent ring; Escape empties it.
            Rectangle {
                id: searchBox
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(220, Math.max(140, header.width * 0.22))
                height: searchInput.implicitHeight + 10
                radius: CVTheme.radiusChip
                color: CVTheme.surface
                border.color: CVTheme.border
                border.width: CVTheme.hairline

                CVSymbol {
                    id: glass
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "magnifyingglass"
                    size: 12
                    color: CVTheme.tertiary
                }
                TextInput {
                    id: searchInput
                    objectName: "software.search"
                    anchors.left: glass.right
                    anchors.leftMargin: CVTheme.spacingCompact
                    anchors.right: parent.right
                    anchors.rightMargin: CVTheme.spacingStandard
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    font.pixelSize: CVTheme.fontBody
                    color: CVTheme.label
                    selectionColor: CVTheme.accent
                    selectByMouse: true
                    activeFocusOnTab: true
                    text: header.model.query
                    onTextEdited: header.model.query = text
                    Keys.onEscapePressed: event => {
                        event.accepted = searchInput.text !== ""
                        if (event.accepted) {
                            header.model.query = ""
                            searchInput.clear()
                        }
                    }
                    Accessible.role: Accessible.EditableText
                    Accessible.name: placeholder.text
                    Accessible.searchEdit: true
                    Accessible.editable: true
                    Text {
                        id: placeholder
                        anchors.fill: parent
                        visible: searchInput.text === ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Accessible.ignored: true
                        text: L10n.string(header.model.listKind === SoftwareListChoice.Tools ? "software.cli.search"
                                                                      : "common.search")
                        font: searchInput.font
                        color: CVTheme.tertiary
                    }
                }
                CVFocusRing {
                    target: searchInput
                    anchors.fill: searchBox
                    cornerRadius: searchBox.radius
                }
            }

            CVGlassTabs {
                objectName: "software.sort"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: L10n.string("software.sort.label")
                tabs: [{id: SoftwareListChoice.BySize, title: L10n.string("software.sort.size")},
                       {id: SoftwareListChoice.ByName, title: L10n.string("software.sort.name")}]
                selection: header.model.sort
                onActivated: id => header.model.sort = id
            }

            Row {
                visible: header.model.showsAIBusy
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingSnug
                Controls.BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    running: parent.visible
                }
                Text {
                    objectName: "software.sizeProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: L10n.string("software.ai_busy")
                    font.pixelSize: CVTheme.fontCaption2
                    color: CVTheme.secondary
                }
            }

            CVButton {
                objectName: "software.rescan"
                anchors.verticalCenter: parent.verticalCenter
                visible: header.model.showsRescan
                enabled: !header.model.isAIEnriching
                title: L10n.string("common.rescan")
                symbol: "arrow.clockwise"
                onClicked: header.model.startCurrentScan()
            }
        }
    }
}

// The command palette: a search field, the matching commands by section with the selection that
// the arrow keys move, and the key hints. Return runs the selected command, a click runs the
// clicked one, Escape closes; the palette closes itself by asking its presenter
// (`closeRequested`) just before a command runs. Up, Down, Return, Escape and Ctrl+K work also
// while the field has the keyboard focus. Drawn on the opaque surface: there is no desktop material to show
// through an in-window sheet.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: paletteView

    // The product web site, for the web-site command; empty: not offered.
    property string websiteURL: ShellCommands.websiteURL
    property bool reduceMotion: CVTheme.reduceMotion
    readonly property alias model: paletteModel
    readonly property alias searchField: field
    readonly property alias list: results
    property string hoveredID: ""

    signal closeRequested()

    objectName: "commandPalette"
    width: 580
    height: 400
    color: CVTheme.surface
    radius: CVTheme.radiusSheet
    border.width: 0.5
    border.color: CVTheme.border
    Accessible.role: Accessible.Dialog
    Accessible.name: L10n.string("menu.command_palette")

    CommandPaletteModel {
        id: paletteModel
        websiteURL: paletteView.websiteURL
        onCloseRequested: paletteView.closeRequested()
        onGuideReplayRequested: ShellCommands.guideReplayRequested()
    }

    Connections {
        target: paletteModel
        function onSelectionChanged() { paletteView.scrollToSelection() }
    }

    // The four keys the palette answers itself, wherever the focus is inside it, and its own
    // shortcut, Ctrl+K, which closes it again.
    function handleKey(event) {
        if (event.key === Qt.Key_K && (event.modifiers & Qt.ControlModifier)) {
            paletteView.closeRequested()
            event.accepted = true
            return
        }
        switch (event.key) {
        case Qt.Key_Up:
            paletteModel.moveSelection(-1)
            break
        case Qt.Key_Down:
            paletteModel.moveSelection(1)
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            paletteModel.executeSelected()
            break
        case Qt.Key_Escape:
            paletteView.closeRequested()
            break
        default:
            return
        }
        event.accepted = true
    }
    Keys.onPressed: event => handleKey(event)

    // Centres the selected row as far as the list allows.
    function scrollToSelection() {
        const index = paletteModel.selectedRow
        if (index < 0)
            return
        scrollAnimation.stop()
        const from = results.contentY
        results.positionViewAtIndex(index, ListView.Center)
        const to = results.contentY
        if (paletteView.reduceMotion || from === to)
            return
        results.contentY = from
        scrollAnimation.from = from
        scrollAnimation.to = to
        scrollAnimation.start()
    }

    NumberAnimation {
        id: scrollAnimation
        target: results
        property: "contentY"
        duration: 120
        easing.type: Easing.OutQuad
        // Rows far away are measured only once near: the estimate the animation aimed at may be
        // off, so settle on the row itself.
        onFinished: {
            if (paletteModel.selectedRow >= 0)
                results.positionViewAtIndex(paletteModel.selectedRow, ListView.Center)
        }
    }

    Column {
        anchors.fill: parent

        // Search header.
        Item {
            width: parent.width
            height: headerRow.implicitHeight + 26

            Row {
                id: headerRow
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "magnifyingglass"
                    size: CVTheme.fontCallout
                    weight: Font.Medium
                    color: CVTheme.secondary
                    Accessible.ignored: true
                }

                Controls.TextField {
                    id: field
                    objectName: "paletteSearchField"
                    anchors.verticalCenter: parent.verticalCenter
                    width: headerRow.width - 12 * (clearButton.visible ? 3 : 2)
                           - CVTheme.fontCallout - (clearButton.visible ? clearButton.width : 0)
                           - closeButton.width
                    focus: true
                    padding: 0
                    background: null
                    placeholderText: L10n.string("palette.placeholder")
                    placeholderTextColor: CVTheme.tertiary
                    color: CVTheme.label
                    font.pixelSize: CVTheme.fontTitle3
                    font.weight: CVTheme.weightTitle3
                    selectByMouse: true
                    text: paletteModel.query
                    onTextEdited: paletteModel.query = text
                    Keys.onPressed: event => paletteView.handleKey(event)
                    Accessible.name: L10n.string("palette.placeholder")
                }

                CVPlainButton {
                    id: clearButton
                    objectName: "paletteClear"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: paletteModel.query !== ""
                    implicitWidth: 18
                    implicitHeight: 18
                    title: L10n.string("common.clear")
                    onClicked: {
                        paletteModel.query = ""
                        field.forceActiveFocus()
                    }
                    CVSymbol {
                        anchors.centerIn: parent
                        symbol: "xmark.circle.fill"
                        size: CVTheme.fontCallout
                        color: CVTheme.secondary
                    }
                }

                CVPlainButton {
                    id: closeButton
                    objectName: "paletteClose"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: closeCap.implicitWidth
                    implicitHeight: closeCap.implicitHeight
                    title: L10n.string("palette.hint.close")
                    onClicked: paletteView.closeRequested()
                    CommandPaletteKeyCap {
                        id: closeCap
                        anchors.fill: parent
                        text: "Esc"
                        horizontalPadding: 6
                        verticalPadding: 3
                    }
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: CVTheme.separator }

        Item {
            width: parent.width
            height: paletteView.height - y - footer.height - 1

            ListView {
                id: results
                objectName: "paletteResults"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                spacing: 4
                boundsBehavior: Flickable.StopAtBounds
                model: paletteModel.rows
                visible: !paletteModel.empty
                Controls.ScrollBar.vertical: Controls.ScrollBar {
                    Accessible.name: L10n.string("palette.a11y.results")
                }
                delegate: CommandPaletteRowView {
                    width: results.width
                    hoveredID: paletteView.hoveredID
                    onHoverChanged: (id, inside) => {
                        if (inside)
                            paletteView.hoveredID = id
                        else if (paletteView.hoveredID === id)
                            paletteView.hoveredID = ""
                    }
                    onActivated: id => paletteModel.execute(id)
                }
            }

            Column {
                objectName: "paletteEmpty"
                visible: paletteModel.empty
                anchors.horizontalCenter: parent.horizontalCenter
                y: 48
                spacing: 8
                CVSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "magnifyingglass"
                    size: CVTheme.fontTitle2
                    color: CVTheme.tertiary
                    Accessible.ignored: true
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: L10n.string("palette.empty")
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: CVTheme.weightCallout
                    color: CVTheme.secondary
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: CVTheme.separator }

        Row {
            id: footer
            x: 14
            height: implicitHeight + 16
            spacing: 16
            CommandPaletteHint { key: "↑↓"; label: L10n.string("palette.hint.navigate") }
            CommandPaletteHint { key: "↵"; label: L10n.string("palette.hint.run") }
            CommandPaletteHint { key: "Esc"; label: L10n.string("palette.hint.close") }
        }
    }

    Component.onCompleted: {
        field.forceActiveFocus()
        paletteModel.selectFirst()
    }
}

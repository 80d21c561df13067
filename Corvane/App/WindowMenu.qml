// The window menu: the application's commands in three groups (About, Settings and Quit; the
// navigation menu under its own title; the Help items), each with its shortcut. Disabled commands
// are shown dimmed and cannot be chosen. The pointer or the up and down arrows highlight a
// command, Return or Space runs the highlighted one and Escape closes the menu.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Controls.Popup {
    id: menu

    readonly property var sections: {
        const commands = ShellCommands.commands
        return [
            {title: "", commands: commands.filter(command => command.menu === ShellCommands.Application)},
            {title: ShellCommands.navigationMenuTitle,
             commands: commands.filter(command => command.menu === ShellCommands.Navigation)},
            {title: "", commands: commands.filter(command => command.menu === ShellCommands.Help)},
        ]
    }

    // The enabled commands' ids in menu order, and the highlighted one ("" for none).
    readonly property var choosable: ShellCommands.commands.filter(command => command.enabled)
                                                          .map(command => command.id)
    property string highlighted: ""

    // Moves the highlight `step` enabled commands on, stopping at both ends.
    function moveHighlight(step) {
        const ids = menu.choosable
        if (ids.length === 0)
            return
        const index = ids.indexOf(menu.highlighted)
        const next = index < 0 ? (step > 0 ? 0 : ids.length - 1)
                               : Math.max(0, Math.min(ids.length - 1, index + step))
        menu.highlighted = ids[next]
    }

    // Opens under `source`, aligned to its trailing edge.
    function openFrom(source) {
        const point = source.mapToItem(menu.parent, source.width, source.height + 4)
        menu.x = Math.max(4, point.x - menu.implicitWidth)
        menu.y = point.y
        menu.open()
    }

    function openAt(x, y) {
        menu.x = x
        menu.y = y
        menu.open()
    }

    function choose(id) {
        menu.close()
        ShellCommands.perform(id)
    }

    padding: CVTheme.spacingTight
    modal: false
    focus: true
    onAboutToShow: menu.highlighted = ""
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside

    background: Rectangle {
        radius: CVTheme.radiusField
        color: CVTheme.surface
        border.width: 0.5
        border.color: CVTheme.border
    }

    contentItem: Column {
        spacing: 0
        focus: true

        Keys.onUpPressed: menu.moveHighlight(-1)
        Keys.onDownPressed: menu.moveHighlight(1)
        Keys.onReturnPressed: {
            if (menu.highlighted !== "")
                menu.choose(menu.highlighted)
        }
        Keys.onSpacePressed: {
            if (menu.highlighted !== "")
                menu.choose(menu.highlighted)
        }
        Keys.onEnterPressed: {
            if (menu.highlighted !== "")
                menu.choose(menu.highlighted)
        }

        Repeater {
            model: menu.sections

            delegate: Column {
                id: section

                required property var modelData
                required property int index

                width: 260

                Rectangle {
                    visible: section.index > 0
                    width: parent.width
                    height: 9
                    color: "transparent"
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 0.5
                        color: CVTheme.separator
                    }
                }

                Text {
                    visible: section.modelData.title !== ""
                    leftPadding: CVTheme.spacingStandard
                    topPadding: CVTheme.spacingHairline
                    bottomPadding: CVTheme.spacingTight
                    text: section.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: Font.DemiBold
                    color: CVTheme.tertiary
                }

                Repeater {
                    model: section.modelData.commands

                    delegate: WindowMenuRow {
                        required property var modelData
                        width: section.width
                        command: modelData
                        highlighted: menu.highlighted === modelData.id
                        onChosen: id => menu.choose(id)
                        onPointedAt: id => menu.highlighted = id
                    }
                }
            }
        }
    }
}

// The window menu: the application's commands in three groups (About, Settings and Quit; the
// navigation menu under its own title; the Help items), each with its shortcut. Disabled commands
// are shown dimmed and cannot be chosen. The pointer or the up and down arrows highlight a
// command, Return or Space runs the highlighted one and Escape closes the menu. The menu stays
// inside the window: where the window is too low for all of it, it scrolls, and the highlighted
// command is kept in view.
pragma ComponentBehavior: Bound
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
    readonly property var choosable: Array.from(ShellCommands.commands).filter(command => command.enabled)
                                                          .map(command => command.id)
    property string highlighted: ""
    // The least distance between the menu and the window's edges.
    readonly property real windowMargin: 8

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
        menu.openAt(point.x - menu.implicitWidth, point.y)
    }

    // Opens with its top left at (`x`, `y`), moved in where it would leave the window, and high
    // enough for a few commands.
    function openAt(x, y) {
        const area = menu.parent
        menu.x = Math.max(menu.windowMargin,
                          Math.min(x, area.width - menu.implicitWidth - menu.windowMargin))
        menu.y = Math.max(menu.windowMargin, Math.min(y, area.height - 120))
        menu.open()
    }

    // Scrolls the highlighted command into view.
    function revealHighlighted() {
        const row = menu.highlighted === "" ? null : menu.findRow(column, "menuRow_" + menu.highlighted)
        if (!row)
            return
        const top = row.mapToItem(column, 0, 0).y
        const bottom = top + row.height
        if (top < scroller.contentY)
            scroller.contentY = top
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = bottom - scroller.height
    }

    function findRow(item, name) {
        for (let index = 0; index < item.children.length; ++index) {
            const child = item.children[index]
            if (child.objectName === name)
                return child
            const found = menu.findRow(child, name)
            if (found)
                return found
        }
        return null
    }

    // `byPointer`: chosen with a click rather than from the keyboard.
    function choose(id, byPointer) {
        menu.close()
        ShellCommands.perform(id, byPointer === true)
    }

    padding: CVTheme.spacingTight
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - y - windowMargin)
    modal: false
    focus: true
    onAboutToShow: {
        menu.highlighted = ""
        scroller.contentY = 0
    }
    onHighlightedChanged: revealHighlighted()
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside

    background: Rectangle {
        radius: CVTheme.radiusField
        color: CVTheme.surface
        border.width: 0.5
        border.color: CVTheme.border

        // Where the shown part lies, in the padding beside the commands, while the menu scrolls.
        Rectangle {
            objectName: "windowMenuScrollBar"
            visible: scroller.contentHeight > scroller.height + 1
            x: parent.width - 3
            y: menu.topPadding + scroller.visibleArea.yPosition * scroller.height
            width: 2
            height: scroller.visibleArea.heightRatio * scroller.height
            radius: 1
            color: CVTheme.tertiary
            opacity: 0.6
        }
    }

    // The content's ids make this assignment immediate rather than deferred, as it should be.
    // qmllint disable deferred-property-id
    contentItem: Flickable {
        id: scroller
        objectName: "windowMenuScroller"
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        contentWidth: column.width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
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

        Column {
            id: column
            spacing: 0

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
                            onChosen: id => menu.choose(id, true)
                            onPointedAt: id => menu.highlighted = id
                        }
                    }
                }
            }
        }
    }
    // qmllint enable deferred-property-id
}

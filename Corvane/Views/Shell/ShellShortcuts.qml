// The keyboard shortcuts of the window menu's commands, working anywhere in the window; each is
// enabled exactly while its command is.
import QtQuick
import Corvane

Item {
    Repeater {
        model: ShellCommands.commands

        delegate: Item {
            id: commandShortcut
            required property shellCommand modelData

            Shortcut {
                sequences: {
                    const command = commandShortcut.modelData
                    if (command.shortcut === "")
                        return []
                    return command.alternateShortcut !== "" ? [command.shortcut, command.alternateShortcut]
                                                            : [command.shortcut]
                }
                enabled: commandShortcut.modelData.enabled && commandShortcut.modelData.shortcut !== ""
                context: Qt.WindowShortcut
                onActivated: ShellCommands.perform(commandShortcut.modelData.id)
            }
        }
    }
}

// The keyboard shortcuts of the window menu's commands, working anywhere in the window; each is
// enabled exactly while its command is.
import QtQuick
import Corvane

Item {
    Repeater {
        model: ShellCommands.commands

        delegate: Item {
            required property var modelData

            Shortcut {
                sequences: [modelData.shortcut, modelData.alternateShortcut]
                    .filter(sequence => sequence !== "")
                enabled: modelData.enabled && modelData.shortcut !== ""
                context: Qt.WindowShortcut
                onActivated: ShellCommands.perform(modelData.id)
            }
        }
    }
}

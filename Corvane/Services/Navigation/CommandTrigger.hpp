// How a command of the window menu or the command palette was chosen: from the keyboard, or with
// the pointer (a click on its row). A command that opens something places it accordingly.
#pragma once

namespace corvane {

enum class CommandTrigger { keyboard, pointer };

}  // namespace corvane

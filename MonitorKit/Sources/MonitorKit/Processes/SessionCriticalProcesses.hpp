// The programs a desktop session cannot lose: display servers, session and window managers,
// desktop shells, the D-Bus daemons and the systemd user instance. Quitting one of them from the
// monitor would end or cripple the user's session, so the monitor never offers it.
#pragma once

#include <string_view>

namespace corvane::SessionCriticalProcesses {

// True when the program at `executable` (its file name, exact case) is one of them.
[[nodiscard]] bool contains(std::string_view executable);

}  // namespace corvane::SessionCriticalProcesses

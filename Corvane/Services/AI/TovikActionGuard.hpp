// The one rule set that decides whether a proposed action may stand as proposed. It never drops
// an action: an unsafe quit becomes a button that opens the monitor, an uninstall without a usable
// application reference one that opens the software list. Every place that shows or carries out
// an assistant action asks it, and the quit path checks the process identity once more itself.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

#include "Services/AI/TovikAction.hpp"

namespace corvane {

class RunningApplications;

namespace TovikActionGuard {

// Where the quit rules look: the running applications and the pid of the assistant's own process.
struct QuitContext {
  const RunningApplications* applications = nullptr;
  pid_t ownPID = 0;

  // This machine's running applications and this process.
  [[nodiscard]] static QuitContext machine();
};

// True only for 2 ≤ pid ≤ 2^31-1, a running application of this user that is not this process,
// not background-only, not a program the session depends on, and whose identifier (lower-cased,
// missing counts as empty) is neither the system's ("com.apple.") nor the product's own.
[[nodiscard]] bool isSafeToQuit(std::int64_t pid,
                                const QuitContext& context = QuitContext::machine());

// The action as it may be shown or carried out. `knownAppPaths`: the bundle paths of the installed
// applications the caller knows; none when no list is at hand, and then a path is only tested
// against the disk.
[[nodiscard]] TovikAction sanitize(TovikAction action,
                                   const std::optional<std::set<std::string>>& knownAppPaths,
                                   const QuitContext& context = QuitContext::machine());
// `sanitize` of each action; same length and order.
[[nodiscard]] std::vector<TovikAction> sanitizeAll(
    std::vector<TovikAction> actions, const std::optional<std::set<std::string>>& knownAppPaths,
    const QuitContext& context = QuitContext::machine());

}  // namespace TovikActionGuard
}  // namespace corvane

// A running browser's other sign of life: the lock link it keeps while it has a profile open
// ("SingletonLock" in a Chromium-family data folder, "lock" in a Firefox profile), whose target
// names the host and the process ("host-12345", "127.0.1.1:+12345"). A browser the process
// listing misses (a sandboxed one, another channel) is still caught by it, and a link left behind
// by a crash is told apart by its process being gone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <CleanupKit/Guards/BrowserProcessRecognition.hpp>
#include <CleanupKit/Junk/BrowserBrand.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane::BrowserProfileLocks {

// Where `brand` keeps its lock links for the user of `folders`: "SingletonLock" in each of its
// Chromium-family data folders, "lock" in each Firefox profile folder that profiles.ini names.
[[nodiscard]] std::vector<std::string> lockLinks(BrowserBrand brand, const UserFolders& folders);

// The process a lock link's target names: the digits after its last "-" or "+"; nothing when
// there are none.
[[nodiscard]] std::optional<pid_t> lockOwner(std::string_view target);

// `inUse` when one of the brand's lock links exists and its process runs under `procRoot`, or
// names no process that can be told; else `idle` (no link, or only links of processes gone).
// The host a link names is not compared: a process id from another machine that sharing a home
// could bring is taken as one of this machine's.
[[nodiscard]] BrowserCleanupActivity activity(BrowserBrand brand, const UserFolders& folders,
                                              std::string_view procRoot);

}  // namespace corvane::BrowserProfileLocks

// The process-wide table from a command-line tool's program path (or folder) to the tool's name,
// so the monitor shows a tool's processes under the tool's name. The monitor page fills it from
// the command-line tool inventory; identities read it. Empty until the first replacement.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::ProcessOwnerRegistry {

// Replaces the whole table: each path is resolved (standardised, links resolved) and stored with
// its owner; paths that resolve to "/" or to nothing are skipped, and of two paths that resolve
// alike the later one in the map's order wins. Readers see the old or the new table, never a
// mixture. Any thread.
void replaceCLIInventory(const std::map<std::string, std::string>& ownersByPath);

// The owner of `executable` (a resolved path): the entry with the longest key that equals it or
// is a folder holding it (the key followed by "/"), so "/opt/tool" covers "/opt/tool/bin/run"
// but not "/opt/toolbox". Nothing when no entry covers it. Any thread.
[[nodiscard]] std::optional<std::string> owner(std::string_view executable);

}  // namespace corvane::ProcessOwnerRegistry

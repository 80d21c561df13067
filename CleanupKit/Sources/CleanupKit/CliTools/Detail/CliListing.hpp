// Small readers shared by the command-line tool discoveries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::Detail {

// The names in the folder at `path` in byte order, so that every run visits them alike; empty
// when the folder cannot be listed.
[[nodiscard]] std::vector<std::string> sortedFolderEntries(std::string_view path);

}  // namespace corvane::Detail

// Reading the small text files of /proc, /sys and /etc that the monitor's readers consult.
#pragma once

#include <optional>
#include <string>

namespace corvane::KernelFiles {

// The file's content; nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> text(const std::string& path);

// The content up to its first NUL, trimmed of blanks and line ends; nothing when unreadable or
// empty.
[[nodiscard]] std::optional<std::string> trimmedText(const std::string& path);

}  // namespace corvane::KernelFiles

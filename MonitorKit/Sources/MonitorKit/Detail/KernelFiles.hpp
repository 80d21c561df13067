// Reading the small text files of /proc, /sys and /etc that the monitor's readers consult.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::KernelFiles {

// The file's content; nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> text(const std::string& path);

// The content up to its first NUL, trimmed of blanks and line ends; nothing when unreadable or
// empty.
[[nodiscard]] std::optional<std::string> trimmedText(const std::string& path);

// `value` up to its first NUL, with invalid UTF-8 replaced by U+FFFD: firmware and drivers write
// bytes, the monitor shows text.
[[nodiscard]] std::string displayText(std::string_view value);

// The trimmed content as a signed decimal integer ("-12", "4200"); nothing when unreadable or
// not one.
[[nodiscard]] std::optional<std::int64_t> integer(const std::string& path);

// The names in `folder`, without "." and "..", in byte order; empty when the folder cannot be
// read.
[[nodiscard]] std::vector<std::string> names(const std::string& folder);

// One entry named prefix + number + suffix ("hwmon3", "temp2_input").
struct NumberedName {
  std::uint32_t number = 0;
  std::string name;
};
// The entries of `folder` named `prefix`, decimal digits and `suffix`, by number.
[[nodiscard]] std::vector<NumberedName> numberedNames(const std::string& folder,
                                                      std::string_view prefix,
                                                      std::string_view suffix = {});

}  // namespace corvane::KernelFiles

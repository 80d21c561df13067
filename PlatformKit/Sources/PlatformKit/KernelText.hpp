// Small pieces shared by the parsers of line-based text (/proc and /sys, unit and desktop files,
// command output, header lines): lines, whitespace-separated fields and numbers, without
// allocating more than the result needs and without exceptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::KernelText {

// `text` without leading and trailing blanks, tabs and line ends.
[[nodiscard]] std::string_view trimmed(std::string_view text);

// Calls `visit(line)` for every line of `text` (without its line end).
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    visit(text.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
}

// The fields of `line` separated by blanks or tabs.
[[nodiscard]] std::vector<std::string_view> fields(std::string_view line);

// A whole unsigned decimal number (no sign, no blanks); nothing otherwise or on overflow.
[[nodiscard]] std::optional<std::uint64_t> unsignedNumber(std::string_view text);
// The same in base 16, with or without a "0x" prefix.
[[nodiscard]] std::optional<std::uint64_t> hexadecimalNumber(std::string_view text);
// A whole finite decimal floating-point number ("0.52", "12"); nothing otherwise.
[[nodiscard]] std::optional<double> decimalNumber(std::string_view text);

// `bytes` as UTF-8, each maximal invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string repairedUtf8(std::string_view bytes);

}  // namespace corvane::KernelText

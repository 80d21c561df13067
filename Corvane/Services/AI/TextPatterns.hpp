// Small text operations shared by the reply parsers: fixed patterns compiled once, plain-text
// replacement and trimming.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/RegularExpression.hpp>

namespace corvane::TextPatterns {

// `pattern` compiled; the parsers' patterns are literals that always compile, so a failure is a
// programming error caught by their tests.
[[nodiscard]] const RegularExpression& compiled(std::string_view pattern);

[[nodiscard]] std::string removingMatches(std::string_view text, std::string_view pattern);
[[nodiscard]] std::string replacingOccurrences(std::string_view text, std::string_view target,
                                               std::string_view replacement);
// Replaces every run of three line feeds by two until none is left.
[[nodiscard]] std::string collapsingBlankLines(std::string text);
[[nodiscard]] std::string trimmed(std::string_view text);
// The text from the first "{" to the last "}" inclusive, when both exist in that order.
[[nodiscard]] std::optional<std::string_view> outermostBraces(std::string_view text);

}  // namespace corvane::TextPatterns

// Separates a model reply's reasoning ("thinking") from its answer and cleans the answer of
// fences and stray block tags.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::AIReplyParser {

struct Parsed {
  // The reply without thinking blocks, fences and tag lines; may be empty.
  std::string answer;
  // Every thinking block found, joined by an empty line; absent when none was found, empty when
  // the blocks found were empty.
  std::optional<std::string> thinking;

  bool operator==(const Parsed&) const = default;
};

[[nodiscard]] Parsed displayText(std::string_view reply);

}  // namespace corvane::AIReplyParser

// Finds and decodes the action block of a model reply (fenced as "tovik-json", as "json", bare or
// unclosed) and turns the reply into the prose a chat bubble may show: no fence, tag or JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Services/AI/TovikAction.hpp"

namespace corvane::TovikActionParser {

struct Parsed {
  std::string displayText;
  std::optional<TovikActionPayload> payload;
};

[[nodiscard]] Parsed parse(std::string_view reply);
[[nodiscard]] std::string userVisibleProse(std::string_view text);

}  // namespace corvane::TovikActionParser

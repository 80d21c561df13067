// Unicode-aware text operations that the standard library cannot do.
#pragma once

#include <string>
#include <string_view>

namespace corvane::Text {

// Full Unicode lower-casing (root locale) of UTF-8 text. Bytes that are not valid UTF-8 are kept
// as they are, so two different file names never become the same text by being mangled.
[[nodiscard]] std::string lowercased(std::string_view text);

}  // namespace corvane::Text

// Standard Base64 (RFC 4648, with padding).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::Base64 {

[[nodiscard]] std::string encode(const std::vector<std::uint8_t>& bytes);
// Nothing for text that is not well-formed padded Base64.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace corvane::Base64

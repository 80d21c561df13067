// The sizes and the challenge rule both ends of the helper connection hold each other to.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvane::UninstallHelperLimits {

// The largest request encoding accepted, in bytes; an empty one is refused as well.
inline constexpr std::size_t maximumRequestBytes = 16384;

// A request encoding of `size` bytes may be sent and is accepted: 1 to `maximumRequestBytes`.
[[nodiscard]] constexpr bool isValidRequestSize(std::size_t size) {
  return size >= 1 && size <= maximumRequestBytes;
}

// A greeting's challenge is 16 to 128 bytes of ASCII letters, digits and "-" (the application
// sends a fresh UUID's 36-character text).
[[nodiscard]] bool isValidChallenge(std::string_view challenge);

}  // namespace corvane::UninstallHelperLimits

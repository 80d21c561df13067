// Walking UTF-8 text that may hold bytes which are not valid UTF-8 (file names on Linux may).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <unicode/utf8.h>

namespace corvane::Detail {

// Calls visit(start, end, scalar) for each scalar of `text` in order, with the byte range it
// occupies; a sequence that is not valid UTF-8 is visited with a negative scalar.
template <typename Visit>
void forEachScalar(std::string_view text, Visit&& visit) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t start = offset;
    UChar32 scalar = 0;
    U8_NEXT(bytes, offset, length, scalar);
    visit(static_cast<std::size_t>(start), static_cast<std::size_t>(offset), scalar);
  }
}

// Splits `text` into its longest runs of valid UTF-8, passed to onValid (never empty), and the
// invalid sequences between them, passed to onInvalid, in order.
template <typename Valid, typename Invalid>
void forEachRun(std::string_view text, Valid&& onValid, Invalid&& onInvalid) {
  std::size_t runStart = 0;
  forEachScalar(text, [&](std::size_t start, std::size_t end, int32_t scalar) {
    if (scalar < 0) {
      if (start > runStart) {
        onValid(text.substr(runStart, start - runStart));
      }
      onInvalid(text.substr(start, end - start));
      runStart = end;
    }
  });
  if (text.size() > runStart) {
    onValid(text.substr(runStart));
  }
}

}  // namespace corvane::Detail

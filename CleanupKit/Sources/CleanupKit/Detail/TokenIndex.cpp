/*
 * Files token numbers under their first byte at construction, then builds a bit mask by trying the
 * matching group at each position of a text.
 */
#include <cassert>

#include <CleanupKit/Detail/TokenIndex.hpp>

namespace corvane::Detail {

TokenIndex::TokenIndex(std::span<const std::string_view> tokens) : tokens_(tokens) {
  assert(tokens.size() <= 64);
  for (std::size_t number = 0; number < tokens.size(); ++number) {
    assert(!tokens[number].empty());
    byFirstByte_[static_cast<unsigned char>(tokens[number].front())].push_back(
        static_cast<std::uint8_t>(number));
  }
}

std::uint64_t TokenIndex::occurring(std::string_view text) const {
  std::uint64_t found = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    anyStartingAt(text, at, [&found](std::uint8_t number, std::string_view) {
      found |= std::uint64_t{1} << number;
      // False keeps the search going, so "ab" and "abc" can both set their bits at one position.
      return false;
    });
  }
  return found;
}

}  // namespace corvane::Detail

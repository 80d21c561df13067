// A fixed list of tokens grouped by their first byte, for the texts every scanned item is tested
// against: one pass over a text tries at each position only the tokens that can start there,
// where a search per token would walk the whole text once for each.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace corvane::Detail {

class TokenIndex {
 public:
  // `tokens` (not empty each, at most 64) must outlive the index; a token's number is its
  // position in `tokens`.
  explicit TokenIndex(std::span<const std::string_view> tokens);

  // Calls `visit(number, token)` for each token that occurs in `text` starting at `at`, in the
  // order of `tokens`, until a call returns true; true exactly then.
  template <typename Visit>
  bool anyStartingAt(std::string_view text, std::size_t at, Visit visit) const {
    if (at >= text.size()) {
      return false;
    }
    const std::string_view rest = text.substr(at);
    for (const std::uint8_t number : byFirstByte_[static_cast<unsigned char>(text[at])]) {
      const std::string_view token = tokens_[number];
      // The second byte turns most candidates away before a full comparison.
      const bool starts = token.size() <= rest.size() &&
                          (token.size() == 1 || token[1] == rest[1]) && rest.starts_with(token);
      if (starts && visit(number, token)) {
        return true;
      }
    }
    return false;
  }

  // Bit n set exactly when token n occurs anywhere in `text`.
  [[nodiscard]] std::uint64_t occurring(std::string_view text) const;

 private:
  std::span<const std::string_view> tokens_;
  std::array<std::vector<std::uint8_t>, 256> byFirstByte_;
};

}  // namespace corvane::Detail

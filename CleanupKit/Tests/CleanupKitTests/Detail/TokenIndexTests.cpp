/*
 * Checks a token index against plain substring search and then checks its visiting interface.
 * `occurring` must return a bit mask of the tokens found anywhere in a text, while `anyStartingAt`
 * offers a callback the tokens that begin at one position. Both identify a token by its place in
 * the shared `tokens` array, so reordering that array changes the numbers expected below.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Detail/TokenIndex.hpp>

namespace corvane {
namespace {

// Tokens that share first bytes, second bytes and whole prefixes, a one-byte token, a token
// longer than some texts, and one whose first byte is not ASCII.
constexpr std::array<std::string_view, 12> tokens = {"com.apple.",
                                                     "com.apple.wallpaper",
                                                     "coresimulator",
                                                     "colima",
                                                     "/brew",
                                                     "/b",
                                                     "b",
                                                     "bun",
                                                     "缓存",
                                                     "cache",
                                                     "ca",
                                                     "aa"};

TEST(TokenIndexTests, FindsExactlyTheTokensADirectSearchFinds) {
  const Detail::TokenIndex index(tokens);
  for (const std::string_view text : {
           "",
           "c",
           "co",
           "com.apple",
           "com.apple.",
           "/users/u/library/caches/com.apple.wallpaper",
           "x com.apple.wallpape",
           "/opt/homebrew/bundle",
           "/brew",
           "aaa",
           "网页缓存",
           "缓",
           "colima/coresimulator/cac",
           "b/b",
       }) {
    std::uint64_t expected = 0;
    for (std::size_t number = 0; number < tokens.size(); ++number) {
      if (text.find(tokens[number]) != std::string_view::npos) {
        // Bit n stands for `tokens[n]`, however often it occurs. For "b/b" the tokens "/b" (5) and
        // "b" (6) match, giving 32 + 64 = 96.
        expected |= std::uint64_t{1} << number;
      }
    }
    EXPECT_EQ(index.occurring(text), expected) << text;
  }
}

TEST(TokenIndexTests, VisitsTheTokensStartingAtAPositionInOrderUntilOneIsTaken) {
  const Detail::TokenIndex index(tokens);
  const std::string text = "x/brewing";
  std::vector<std::string_view> seen;
  const auto record = [&seen](std::uint8_t, std::string_view token) {
    seen.push_back(token);
    // Returning false declines the token, so the index must go on to the next one at the same
    // position.
    return false;
  };
  EXPECT_FALSE(index.anyStartingAt(text, 1, record));
  // "b" also occurs in the text, but at position 2, so it must not be offered here.
  EXPECT_EQ(seen, (std::vector<std::string_view>{"/brew", "/b"}));
  seen.clear();
  EXPECT_FALSE(index.anyStartingAt(text, 0, record));
  // The position just past the end is a valid argument and matches nothing.
  EXPECT_FALSE(index.anyStartingAt(text, text.size(), record));
  EXPECT_TRUE(seen.empty());

  std::vector<std::uint8_t> numbers;
  EXPECT_TRUE(index.anyStartingAt(text, 1, [&numbers](std::uint8_t number, std::string_view) {
    numbers.push_back(number);
    return true;
  }));
  // Taking "/brew" (4) ends the visit, so "/b" (5) is never offered.
  EXPECT_EQ(numbers, std::vector<std::uint8_t>{4});
}

}  // namespace
}  // namespace corvane

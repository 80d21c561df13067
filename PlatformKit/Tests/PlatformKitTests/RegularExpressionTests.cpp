/*
 * Compiles patterns with RegularExpression::make and checks searching, replacing and the reporting
 * of matches, with weight on text outside ASCII, offsets in bytes and bytes that are not UTF-8.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/RegularExpression.hpp>

namespace corvane {
namespace {

TEST(RegularExpressionTests, ClassesAreUnicodeAware) {
  const Result<RegularExpression> digits = RegularExpression::make(R"(^\s+\d+$)");
  ASSERT_TRUE(digits.hasValue());
  EXPECT_TRUE(digits->containsMatch("\u3000\u0663"));  // ideographic space, Arabic-Indic three
  EXPECT_FALSE(digits->containsMatch(" 3a"));
  const Result<RegularExpression> folded = RegularExpression::make("(?i)straße");
  ASSERT_TRUE(folded.hasValue());
  // ß folds to two letters, so a match may differ in length from the pattern.
  EXPECT_TRUE(folded->containsMatch("STRASSE"));
}

TEST(RegularExpressionTests, ReplacesEveryMatchAndKeepsTheOtherBytes) {
  const Result<RegularExpression> vowels = RegularExpression::make("[aeé]+");
  ASSERT_TRUE(vowels.hasValue());
  // The run "ea" is one match and so is "ée", each replaced by a single underscore; the u and t
  // between them stay.
  EXPECT_EQ(vowels->replacingMatches("beautée", "_"), "b_ut_");
  EXPECT_EQ(vowels->replacingMatches("xyz", "_"), "xyz");
  EXPECT_EQ(vowels->replacingMatches("$1", "$0"), "$1");
  // Bytes that are not UTF-8 survive untouched around a match.
  const std::string mangled = std::string("\xff") + "ae" + "\xfe\xc3";
  EXPECT_EQ(vowels->replacingMatches(mangled, "-"), std::string("\xff") + "-" + "\xfe\xc3");
}

TEST(RegularExpressionTests, MatchesReportTheirGroupsAndByteOffsets) {
  // The flag i lets the small t match the capital one, s lets the dot cross the line break, and
  // the lazy group stops at the first closing tag. One side of the bar takes part in a match,
  // which leaves the other side's group absent.
  const Result<RegularExpression> tagged = RegularExpression::make("(?is)<t>(.*?)</t>|(x)");
  ASSERT_TRUE(tagged.hasValue());
  const std::string text = "思<T>a\nb</t>x<t></t>";
  const std::vector<RegularExpression::Match> all = tagged->matches(text);
  ASSERT_EQ(all.size(), 3U);
  EXPECT_EQ(all[0].groups,
            (std::vector<std::optional<std::string>>{"<T>a\nb</t>", "a\nb", std::nullopt}));
  EXPECT_EQ(all[0].start, 3U) << "a byte offset, after the three bytes of the Chinese character";
  // `end` is exclusive: the match takes bytes 3 to 12, so end is 13 and the length 10.
  EXPECT_EQ(text.substr(all[0].start, all[0].end - all[0].start), "<T>a\nb</t>");
  EXPECT_EQ(all[1].groups[2], "x");
  EXPECT_EQ(all[2].groups[1], "") << "an empty group that took part is empty, not absent";

  const auto first = tagged->firstMatch(text);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->groups[1], "a\nb");
  EXPECT_FALSE(tagged->firstMatch("nothing here").has_value());
  EXPECT_TRUE(tagged->matches("").empty());
}

TEST(RegularExpressionTests, MalformedPatternIsAnError) {
  const Result<RegularExpression> broken = RegularExpression::make("(unclosed");
  ASSERT_FALSE(broken.hasValue());
  EXPECT_EQ(broken.error().domain, RegularExpression::errorDomain);
  EXPECT_NE(broken.error().message.find("(unclosed"), std::string::npos);
}

}  // namespace
}  // namespace corvane

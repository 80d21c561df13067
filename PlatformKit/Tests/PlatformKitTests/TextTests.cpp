/*
 * Pins down the text helpers on literal inputs: case mapping, counting and cutting by
 * user-perceived character, trimming, UTF-8 checks, ordering, searching, splitting and joining.
 * The helpers are called as static functions, so the tests share no state and can run in any
 * order. Many groups add a malformed byte to the ordinary cases, because paths and names may hold
 * bytes that are not UTF-8 and those have to come through unchanged. Where two helpers differ in
 * one detail, such as how digits or line breaks are treated, the inputs are picked to show that
 * difference.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

TEST(TextTests, LowercasesAsciiAndUnicode) {
  EXPECT_EQ(Text::lowercased("/Users/Me/Library"), "/users/me/library");
  EXPECT_EQ(Text::lowercased("ÄRGER/Ωmega"), "ärger/ωmega");
  EXPECT_EQ(Text::lowercased("应用缓存"), "应用缓存");
}

TEST(TextTests, KeepsBytesThatAreNotUtf8) {
  // The literal is split because B is a hex digit and would otherwise be read as part of the \xff
  // escape.
  const std::string mangled = std::string("A\xff") + "B\xc3";
  EXPECT_EQ(Text::lowercased(mangled), std::string("a\xff") + "b\xc3");
  // Two different invalid bytes must stay different; replacing both with U+FFFD would make
  // distinct names equal.
  EXPECT_NE(Text::lowercased("\xfe"), Text::lowercased("\xff"));
}

TEST(TextTests, CountsUserPerceivedCharacters) {
  struct Case {
    std::string text;
    std::size_t count;
  };
  // CR LF counts as one character, so "a\r\nb" gives 3. Invalid bytes count one apiece: "ab" plus
  // two of them gives 4.
  for (const auto& [text, count] : std::vector<Case>{
           {"", 0},
           {"abcde", 5},
           {"a\r\nb", 3},
           {"e\u0301", 1},               // a letter with a combining accent
           {"\U0001F1E8\U0001F1F3", 1},  // a flag made of two regional indicators
           {"应用缓存", 4},
           {std::string("ab\xff\xfe"), 4},
       }) {
    EXPECT_EQ(Text::characterCount(text), count) << text;
  }
}

TEST(TextTests, PrefixAndSuffixCutBetweenCharactersNeverInsideOne) {
  const std::string flag = "\U0001F1E8\U0001F1F3";  // one character of eight bytes
  const std::string accented = "e\u0301";           // one character of three bytes
  // Four characters in 3 + 8 + 3 + 1 = 15 bytes, so a prefix of 2 is 11 bytes long and a suffix of
  // 2 is 4 bytes long.
  const std::string text = "中" + flag + accented + "x";
  EXPECT_EQ(Text::characterPrefix(text, 0), "");
  EXPECT_EQ(Text::characterPrefix(text, 2), "中" + flag);
  EXPECT_EQ(Text::characterPrefix(text, 3), "中" + flag + accented);
  // A count beyond the length returns the whole text instead of failing.
  EXPECT_EQ(Text::characterPrefix(text, 99), text);
  EXPECT_EQ(Text::characterSuffix(text, 2), accented + "x");
  EXPECT_EQ(Text::characterSuffix(text, 99), text);
  EXPECT_EQ(Text::characterSuffix("", 3), "");
  // A byte that is not UTF-8 is one character, as characterCount counts it.
  EXPECT_EQ(Text::characterPrefix("a\xff"
                                  "b",
                                  2),
            "a\xff");
}

TEST(TextTests, TrimsSpaceSeparatorsAndTabsButNotLineBreaks) {
  // The ideographic space U+3000 and the no-break space U+00A0 are trimmed like a plain space,
  // while the space inside the text stays.
  EXPECT_EQ(Text::trimmingWhitespace(" \t Foo Bar \u3000\u00a0"), "Foo Bar");
  // A line break is not trimmed here; trimmingWhitespaceAndNewlines is the variant that removes
  // it.
  EXPECT_EQ(Text::trimmingWhitespace("\nFoo\n"), "\nFoo\n");
  EXPECT_EQ(Text::trimmingWhitespace("   "), "");
  EXPECT_EQ(Text::trimmingWhitespace(std::string(" \xff ")), "\xff");
}

TEST(TextTests, Utf8ValidityRejectsEveryIllFormedSequence) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // The NUL case passes its length of 10, since construction from a plain C string would stop
  // after "nul". The surrogate bytes would decode to U+D800 and the four-byte sequence after them
  // to U+110000, one past the last code point.
  for (const auto& [bytes, valid] : std::vector<Case>{
           {"", true},
           {"plain ascii", true},
           {"应用缓存 Ωmega \xF0\x9F\x98\x80", true},
           {std::string("nul\0inside", 10), true},
           {"\xff", false},
           {"cut \xe5\xba", false},      // a sequence cut off at the end
           {"\xc0\xaf", false},          // overlong "/"
           {"\xed\xa0\x80", false},      // an encoded surrogate
           {"\xf4\x90\x80\x80", false},  // past U+10FFFF
           {"\x80 stray continuation", false},
       }) {
    // PrintToString escapes unprintable bytes, which keeps the failure message readable for
    // malformed input.
    EXPECT_EQ(Text::isValidUTF8(bytes), valid) << ::testing::PrintToString(bytes);
  }
}

TEST(TextTests, TrimsWhitespaceAndLineBreaksOfEveryKind) {
  // Next to the ASCII breaks, the line separator U+2028 and the next-line control U+0085 are
  // removed too.
  EXPECT_EQ(Text::trimmingWhitespaceAndNewlines(" \t\r\n jp \u2028\u0085\u3000"), "jp");
  EXPECT_EQ(Text::trimmingWhitespaceAndNewlines("a \n b"), "a \n b");
  EXPECT_EQ(Text::trimmingWhitespaceAndNewlines("\n\n"), "");
}

TEST(TextTests, UppercasesAndComposesWithoutManglingOtherBytes) {
  // One letter may become two, so the result can have more characters than the input.
  EXPECT_EQ(Text::uppercased("jp-ß"), "JP-SS");
  // The i becomes a plain I, not the dotted capital that Turkish casing rules would give.
  EXPECT_EQ(Text::uppercased("türkiye"), "TÜRKIYE");
  EXPECT_EQ(Text::uppercased(std::string("a\xff")), std::string("A\xff"));
  // The letter u followed by the combining diaeresis U+0308 becomes the single scalar U+00FC.
  EXPECT_EQ(Text::canonicallyComposed("tu\u0308rkiye"), "t\u00fcrkiye");
  EXPECT_EQ(Text::canonicallyComposed(std::string("e\u0301\xff")), std::string("\u00e9\xff"));
  // U+01C5 is a titlecase letter, a category of its own in Unicode, and is accepted as uppercase
  // here.
  for (const char32_t scalar : {U'A', U'Ü', U'Ω', U'\u01C5'}) {
    EXPECT_TRUE(Text::isUppercaseLetter(scalar)) << static_cast<std::uint32_t>(scalar);
  }
  for (const char32_t scalar : {U'a', U'1', U'-', U'\U0001F1EF', U'中'}) {
    EXPECT_FALSE(Text::isUppercaseLetter(scalar)) << static_cast<std::uint32_t>(scalar);
  }
}

TEST(TextTests, DecodesScalarsAndClassifiesAlphanumerics) {
  EXPECT_EQ(Text::scalars("aé应"), std::u32string(U"aé应"));
  // One invalid byte makes the whole result empty, unlike the case and trimming helpers, which
  // pass such a byte through.
  EXPECT_EQ(Text::scalars(std::string("a\xff")), std::nullopt);
  // Letters and digits of other scripts count, and so does the combining accent U+0301; without it
  // a decomposed é would be split in two.
  for (const char32_t scalar : {U'a', U'Z', U'7', U'é', U'应', U'\u0301', U'٣'}) {
    EXPECT_TRUE(Text::isAlphanumeric(scalar)) << static_cast<std::uint32_t>(scalar);
  }
  for (const char32_t scalar : {U'-', U'_', U' ', U'.', U'\u3000', U'€'}) {
    EXPECT_FALSE(Text::isAlphanumeric(scalar)) << static_cast<std::uint32_t>(scalar);
  }
}

TEST(TextTests, LocalizedStandardCompareIgnoresCaseAndComparesNumbersByValue) {
  struct Case {
    const char* left;
    const char* right;
    std::weak_ordering expected;
  };
  // Byte order would put "Disk 10" before "Disk 9" and "Beta" before "alpha"; both come out the
  // other way here. Accents still count, so "resume" sorts before "résumé" instead of being
  // equivalent to it.
  const Case cases[] = {
      {"Disk 9", "Disk 10", std::weak_ordering::less},
      {"backup", "Backup", std::weak_ordering::equivalent},
      {"alpha", "Beta", std::weak_ordering::less},
      {"Zeta", "alpha", std::weak_ordering::greater},
      {"resume", "résumé", std::weak_ordering::less},
  };
  for (const auto& [left, right, expected] : cases) {
    EXPECT_EQ(Text::localizedStandardCompare(left, right), expected) << left << " vs " << right;
  }
}

// The first input is given as 17 bytes, 15 of text and 2 NULs, because a plain C string would lose
// the NULs being tested.
TEST(TextTests, TrimsControlAndFormatCharactersFromBothEnds) {
  // The bytes a C string leaves behind, and invisible format characters, go; spaces stay.
  EXPECT_EQ(Text::trimmingControlCharacters(std::string("com.example.App\0\0", 17)),
            "com.example.App");
  EXPECT_EQ(Text::trimmingControlCharacters("\u200B\x7f\tcom.example\n\u00ad"), "com.example");
  EXPECT_EQ(Text::trimmingControlCharacters(" com.example "), " com.example ");
  // An invalid byte is neither a control nor a format character, so trimming stops at it from both
  // sides.
  EXPECT_EQ(Text::trimmingControlCharacters(std::string("\x01\xff\x01")), "\xff");
}

TEST(TextTests, EncodesScalarsAsUtf8) {
  EXPECT_EQ(Text::fromScalars(U"a\u00e9\u5e94\U0001F600"), "a\u00e9\u5e94\U0001F600");
  // A surrogate and a value above U+10FFFF are built from numbers because character literals
  // cannot name them. Either one turns into U+FFFD, so the output remains valid UTF-8.
  EXPECT_EQ(Text::fromScalars(std::u32string{U'a', char32_t{0xD800}, char32_t{0x110000}}),
            "a\uFFFD\uFFFD");
  EXPECT_EQ(Text::fromScalars(U""), "");
}

TEST(TextTests, LocalizedCaseInsensitiveOrderIgnoresCaseOnly) {
  EXPECT_EQ(Text::localizedCaseInsensitiveCompare("alpha", "ALPHA"),
            std::weak_ordering::equivalent);
  EXPECT_EQ(Text::localizedCaseInsensitiveCompare("apple", "Banana"), std::weak_ordering::less);
  EXPECT_EQ(Text::localizedCaseInsensitiveCompare("Zebra", "apple"), std::weak_ordering::greater);
  EXPECT_NE(Text::localizedCaseInsensitiveCompare("resume", "r\u00e9sum\u00e9"),
            std::weak_ordering::equivalent);
  // Digits are characters here, not numbers.
  EXPECT_EQ(Text::localizedCaseInsensitiveCompare("Disk 10", "Disk 9"), std::weak_ordering::less);
  std::vector<std::string> names = {"beta", "Alpha", "gamma", "alpha"};
  // "Alpha" and "alpha" compare as equivalent, so it is the stable sort that keeps them in input
  // order. An order that broke the tie by case could change the result.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return Text::localizedCaseInsensitiveCompare(a, b) < 0;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma"}));
}

TEST(TextTests, LocalizedCaseInsensitiveContainsIgnoresCaseOnly) {
  struct Case {
    std::string_view text;
    std::string_view part;
    bool contains;
  };
  // An empty part is reported as not contained, the opposite of what std::string::find does.
  // Accents must match, so "resume" is not found in "Résumé".
  const Case cases[] = {
      {"Visual Studio Code", "studio", true},
      {"Visual Studio Code", "STUDIO C", true},
      {"Visual Studio Code", "studios", false},
      {"R\u00e9sum\u00e9 Builder", "R\u00c9SUM\u00c9", true},
      {"R\u00e9sum\u00e9 Builder", "resume", false},
      {"\u5fae\u4fe1 WeChat", "\u5fae\u4fe1", true},
      {"Alpha", "", false},
      {"", "a", false},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(Text::localizedCaseInsensitiveContains(each.text, each.part), each.contains)
        << each.text << " / " << each.part;
  }
}

TEST(TextTests, OnOneLineTurnsEveryLineBreakingCharacterIntoASpace) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string expected;
  };
  // CR LF becomes two spaces, because the replacement goes scalar by scalar and not by
  // user-perceived character. The s suffix keeps the NUL inside its literal.
  const std::vector<Case> cases = {
      {"Foo\nBar", "Foo Bar"},
      {"a\r\nb", "a  b"},
      {"tab\there", "tab here"},
      {"nul\0x"s, "nul x"},
      {"next\u0085line", "next line"},  // NEL, a C1 control
      {"ls\u2028ps\u2029", "ls ps "},   // line and paragraph separators
      {"del\x7f", "del "},
      {"微信 · WeChat", "微信 · WeChat"},      // spaces and other marks stay
      {"zero\u200bwidth", "zero\u200bwidth"},  // a format character (Cf) is not a break
      {"bad\xff\nbyte", "bad\xff byte"},       // an invalid byte is kept, the break replaced
  };
  for (const Case& each : cases) {
    EXPECT_EQ(Text::onOneLine(each.text), each.expected) << each.text;
  }
}

TEST(TextTests, NonEmptyPiecesSplitAtAnySeparator) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(Text::nonEmptyPieces("@scope/claude-code", "/"), (Pieces{"@scope", "claude-code"}));
  // The second argument is a set of single separators, not one separator string. The leading,
  // doubled and trailing ones here would yield empty pieces, which are dropped.
  EXPECT_EQ(Text::nonEmptyPieces("-a__b.c-", "-_."), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(Text::nonEmptyPieces("plain", "/"), (Pieces{"plain"}));
  EXPECT_EQ(Text::nonEmptyPieces("///", "/"), Pieces{});
  EXPECT_EQ(Text::nonEmptyPieces("", "/"), Pieces{});
}

TEST(TextTests, JoinedPutsTheSeparatorOnlyBetweenPieces) {
  EXPECT_EQ(Text::joined({"a", "b", "c"}, "\n"), "a\nb\nc");
  // Empty pieces keep their place and their separators, so joining does not undo nonEmptyPieces in
  // general.
  EXPECT_EQ(Text::joined({"", "b", ""}, " · "), " · b · ");
  EXPECT_EQ(Text::joined({"only"}, ", "), "only");
  EXPECT_EQ(Text::joined({}, ", "), "");
}

}  // namespace
}  // namespace corvane

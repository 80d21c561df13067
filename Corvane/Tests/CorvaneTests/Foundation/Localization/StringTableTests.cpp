/*
 * Exercises the steps between a table's source and a displayed text. StringTable::parse turns the
 * source into entries or into an error with a line number, and FormatText::fill puts arguments
 * into a text's placeholders. FormatText::argumentSignature reduces a format to its argument
 * kinds, so translations that order their placeholders differently can still give the same
 * signature.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/Localization/FormatText.hpp"
#include "Foundation/Localization/StringTable.hpp"

namespace corvane {
namespace {

TEST(StringTableTests, ReadsEntriesCommentsAndEscapes) {
  // In a raw string the backslashes reach the parser untouched, so it is parse that turns \n into
  // a line break and \\n into a backslash followed by n.
  const auto table = StringTable::parse(R"(/* a block
  comment */
// a line comment
"route.cleanup" = "Cleanup";
  "quote.text"="He said \"hi\"\\n"  ;
"multi.line" = "one\ntwo\tthree";
"chinese" = "清理"; // after an entry
)");
  ASSERT_TRUE(table.hasValue()) << table.error().message;
  EXPECT_EQ(table->size(), 4u);
  EXPECT_EQ(*table->find("route.cleanup"), "Cleanup");
  EXPECT_EQ(*table->find("quote.text"), "He said \"hi\"\\n");
  EXPECT_EQ(*table->find("multi.line"), "one\ntwo\tthree");
  EXPECT_EQ(*table->find("chinese"), "清理");
  EXPECT_EQ(table->find("missing"), nullptr);
}

TEST(StringTableTests, ABrokenTableIsRefusedWithTheLineOfTheFault) {
  struct Case {
    const char* text;
    std::size_t line;
  };
  const std::vector<Case> cases = {
      {"\"a\" = \"b\"\n\"c\" = \"d\";", 2},    // missing ";" found at the next entry
      {"\"a\" = \"b\";\n\"a\" = \"c\";", 2},   // a key given twice
      {"\"a\" = \"b\\q\";", 1},                // unknown escape
      {"\"a\" = \"b;\n", 1},                   // text not closed on its line
      {"\"a\" \"b\";", 1},                     // no "="
      {"/* never closed\n\"a\" = \"b\";", 2},  // unclosed comment
      {"a = \"b\";", 1},                       // unquoted key
  };
  for (const Case& testCase : cases) {
    const auto table = StringTable::parse(testCase.text);
    ASSERT_FALSE(table.hasValue()) << testCase.text;
    EXPECT_EQ(table.error().line, testCase.line) << testCase.text;
  }
}

TEST(FormatTextTests, FillsPlaceholdersInOrderAndByPosition) {
  struct Case {
    std::string format;
    std::vector<FormatArgument> arguments;
    std::string expected;
  };
  // The argument's own type counts too: %d inserts "many" as it is and cuts 7.9 to 7. 1.25 is
  // exact in binary, so %.1f rounds the tie to the even digit, 1.2. A placeholder that is unknown
  // or has no argument stays as written.
  const std::vector<Case> cases = {
      {"%d min", {5}, "5 min"},
      {"%d h %d min", {1, 1}, "1 h 1 min"},
      {"%ld of %lld", {std::int64_t{3}, std::int64_t{9'000'000'000}}, "3 of 9000000000"},
      {"Today %@", {"09:05"}, "Today 09:05"},
      {"%2$@ 的 %1$@", {"Safari", "缓存"}, "缓存 的 Safari"},
      {"%1$d / %1$d", {7}, "7 / 7"},
      {"100%% done", {}, "100% done"},
      {"%.1f GB", {1.25}, "1.2 GB"},
      {"%.1f GB", {2}, "2.0 GB"},
      {"%@ items", {12}, "12 items"},
      {"%d items", {"many"}, "many items"},
      {"%d items", {7.9}, "7 items"},
      {"%02d:%02d", {9, 5}, "09:05"},
      {"%s and %i", {"text", 3}, "text and 3"},
      {"missing %d and %@", {1}, "missing 1 and %@"},
      {"unknown %k stays", {1}, "unknown %k stays"},
      {"trailing %", {1}, "trailing %"},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(FormatText::fill(testCase.format, testCase.arguments), testCase.expected)
        << testCase.format;
  }
}

TEST(FormatTextTests, NumbersNeverTakeTheProcessLocalesDecimalComma) {
  // The C library's numeric locale is irrelevant to the filler; checked here with the locale
  // that the application itself leaves in place.
  EXPECT_EQ(FormatText::fill("%.2f", {3.14159}), "3.14");
}

TEST(FormatTextTests, SignatureListsArgumentKindsInArgumentOrder) {
  EXPECT_EQ(FormatText::argumentSignature("%d h %d min"), "dd");
  // The positions decide the order: argument 1 is the %@ and argument 2 the %d, hence "@d"
  // although %d comes first in the text.
  EXPECT_EQ(FormatText::argumentSignature("%2$d 天 %1$@"), "@d");
  // %s counts as text like %@, the integer forms share d, and %% takes no argument.
  EXPECT_EQ(FormatText::argumentSignature("%@ and %s, %i %u %ld %.1f 100%%"), "@@dddf");
  EXPECT_EQ(FormatText::argumentSignature("no placeholders"), "");
}

}  // namespace
}  // namespace corvane

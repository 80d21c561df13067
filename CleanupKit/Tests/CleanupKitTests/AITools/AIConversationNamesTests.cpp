/*
 * Checks the string rules that decide whether a file or folder name belongs to a conversation,
 * without touching the disk. The basic checks for UUIDs, digits and safe tokens come first,
 * followed by the two functions that take a UUID out of a transcript or rollout name. Those two
 * return the id as it was written, or nothing if the name doesn't fit.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/AITools/Detail/AIConversationNames.hpp>

namespace corvane {
namespace {

// Declared one by one: a using-directive's names would lose to the fixtures' `uuid`.
using AIConversationInventory::Detail::digits;
using AIConversationInventory::Detail::rolloutID;
using AIConversationInventory::Detail::safeToken;
using AIConversationInventory::Detail::transcriptID;
using AIConversationInventory::Detail::uuid;

// The same UUID as below in the other case, so the tests can show that case is accepted and kept.
constexpr std::string_view lower = "0190a3b2-7c4d-7e8f-9a0b-1c2d3e4f5a6b";
constexpr std::string_view upper = "0190A3B2-7C4D-7E8F-9A0B-1C2D3E4F5A6B";

TEST(AIConversationNamesTests, UUIDsAreThe36CharacterFormInEitherCase) {
  EXPECT_TRUE(uuid(lower));
  EXPECT_TRUE(uuid(upper));
  // In turn: one character short, one too long, in braces, without hyphens, with "g" as a digit,
  // and empty.
  for (const std::string& text :
       {std::string(lower.substr(1)), std::string(lower) + "0",
        std::string("{") + std::string(lower) + "}",
        std::string("0190a3b27c4d7e8f9a0b1c2d3e4f5a6b"),
        std::string("0190a3b2-7c4d-7e8f-9a0b-1c2d3e4f5a6g"), std::string()}) {
    EXPECT_FALSE(uuid(text)) << text;
  }
}

TEST(AIConversationNamesTests, DigitsAndSafeTokensAreCheckedByteByByte) {
  EXPECT_TRUE(digits("2024", 4));
  EXPECT_TRUE(digits("13", 2));  // no range check
  EXPECT_TRUE(digits("00", 2));
  EXPECT_FALSE(digits("1", 2));
  EXPECT_FALSE(digits("123", 2));
  EXPECT_FALSE(digits("1a", 2));
  // The text is two characters but four bytes in UTF-8, so it fails on its length as well.
  EXPECT_FALSE(digits("١٢", 2));  // Arabic-Indic digits are no ASCII digits

  EXPECT_TRUE(safeToken("abc_DEF-1"));
  EXPECT_TRUE(safeToken(std::string(128, 'x')));
  EXPECT_FALSE(safeToken(std::string(129, 'x')));
  EXPECT_FALSE(safeToken(""));
  EXPECT_FALSE(safeToken("a.b"));
  EXPECT_FALSE(safeToken("a b"));
  EXPECT_FALSE(safeToken("é"));
}

TEST(AIConversationNamesTests, TranscriptIDsTryTheExtensionsInOrder) {
  const std::string id(lower);
  EXPECT_EQ(transcriptID(id + ".jsonl", {"jsonl", "txt"}), id);
  EXPECT_EQ(transcriptID(id + ".txt", {"jsonl", "txt"}), id);
  // The id keeps its capitals, so the two spellings of one UUID give different ids.
  EXPECT_EQ(transcriptID(std::string(upper) + ".jsonl", {"jsonl"}), std::string(upper));
  EXPECT_EQ(transcriptID(id + ".txt", {"jsonl"}), std::nullopt);
  EXPECT_EQ(transcriptID(id + "jsonl", {"jsonl"}), std::nullopt);
  // A compressed file is no transcript here, while rollout names below do accept ".jsonl.zst".
  EXPECT_EQ(transcriptID(id + ".jsonl.zst", {"jsonl"}), std::nullopt);
  EXPECT_EQ(transcriptID("x" + id + ".jsonl", {"jsonl"}), std::nullopt);
  EXPECT_EQ(transcriptID(id, {"jsonl"}), std::nullopt);
}

TEST(AIConversationNamesTests, RolloutNamesNeedTheirPrefixSeparatorAndUUID) {
  const std::string id(lower);
  struct Row {
    std::string name;
    // Nothing means that the name must be refused.
    std::optional<std::string> id;
  };
  // The UUID is the last 36 characters of the stem, with a hyphen right before it. "rollout-" has
  // 8 characters, so the shortest stem has 8 + 36 = 44 and one hyphen serves as both prefix end
  // and separator. Between prefix and separator other text may stand, even outside ASCII, as the
  // last row shows.
  const std::vector<Row> rows = {
      {"rollout-2024-01-05T10-00-00-" + id + ".jsonl", id},
      {"rollout-2024-01-05T10-00-00-" + id + ".jsonl.zst", id},
      {"rollout-2024-01-05T10-00-00-" + std::string(upper) + ".jsonl", std::string(upper)},
      {"rollout-" + id + ".jsonl", id},           // a stem of 44 characters
      {"rollout" + id + ".jsonl", std::nullopt},  // 43
      {"rollout-" + id.substr(1) + ".jsonl", std::nullopt},
      {"rollout-x" + id + ".jsonl", std::nullopt},  // the 37th character from the end is "x"
      {"rollout-2024_" + id + ".jsonl", std::nullopt},
      {"Rollout-2024-" + id + ".jsonl", std::nullopt},
      {"rollout-2024-" + id + ".json", std::nullopt},
      {"rollout-2024-" + id + ".zst", std::nullopt},
      {"rollout-2024-" + id, std::nullopt},
      {"rollout-\u0301" + id + ".jsonl", std::nullopt},  // the prefix's hyphen carries a mark
      {"rollout-é-" + id + ".jsonl", id},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rolloutID(row.name), row.id) << row.name;
  }
}

}  // namespace
}  // namespace corvane

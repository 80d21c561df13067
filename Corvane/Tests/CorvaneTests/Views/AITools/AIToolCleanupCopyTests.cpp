// The AI tool cleanup page's texts: reasons from codes and failure strings, group titles, byte
// counts and paths below the home folder.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/AITools/AIToolCleanupCopy.hpp"

namespace corvane {
namespace {

using testing::LanguageFixture;

// Checks how cleanup codes, groups, byte counts and paths turn into page text. Two tests use this
// small table, whose bracketed markers show which key a lookup ended at. Another runs the same
// functions over the built-in tables in both languages, and the last needs no table.
const char* const markedReasonTable =
    "\"aitools.reason.default\" = \"[default]\";\n"
    "\"aitools.reason.in_use\" = \"[in_use]\";\n"
    "\"aitools.reason.cache\" = \"[cache]\";\n"
    "\"aitools.reason.abcd\" = \"[abcd]\";\n"
    "\"aitools.group.conversation\" = \"[conversations of %@]\";\n"
    "\"aitools.group.worktree\" = \"[worktree]\";\n";

// The rows pin down how a code is cut out of a failure string. In
// "ai_cleanup_in_use:/home/u/a:b:c" the marker "ai_cleanup_" goes and the text after the first
// colon is ignored, leaving "in_use". Empty parts are skipped, so "::cache:x" gives "cache". The
// marker is removed even from the middle, so "abai_cleanup_cd" gives "abcd". Empty and unknown
// codes get the default text.
TEST(AIToolCleanupCopyTest, ReasonTable) {
  LanguageFixture fixture(testing::Tables{{"en", markedReasonTable}});
  const struct {
    const char* code;
    const char* text;
  } rows[] = {
      {"ai_cleanup_in_use:/home/u/a:b:c", "[in_use]"},
      {"in_use", "[in_use]"},
      {"cache", "[cache]"},
      {"::cache:x", "[cache]"},
      {"", "[default]"},
      {":", "[default]"},
      {"abai_cleanup_cd", "[abcd]"},
      {"no_such_code", "[default]"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(AIToolCleanupCopy::reason(row.code, fixture.localizer), row.text) << row.code;
  }
}

// The conversation text has a placeholder that takes the owner's name; the worktree text has none,
// so that group is left without an owner.
TEST(AIToolCleanupCopyTest, GroupTitles) {
  LanguageFixture fixture(testing::Tables{{"en", markedReasonTable}});
  AIToolCleanupGroup conversations;
  conversations.kind = AIDataKind::conversation;
  conversations.owner = AITool::claude;
  EXPECT_EQ(AIToolCleanupCopy::groupTitle(conversations, fixture.localizer),
            "[conversations of " + std::string(name(AITool::claude)) + "]");
  AIToolCleanupGroup worktrees;
  worktrees.kind = AIDataKind::worktree;
  EXPECT_EQ(AIToolCleanupCopy::groupTitle(worktrees, fixture.localizer), "[worktree]");
}

TEST(AIToolCleanupCopyTest, EveryReasonAndGroupHasTextsInBothLanguages) {
  const testing::Tables tables = testing::builtInTables();
  for (const std::string language : {"en", "zh-Hans"}) {
    LanguageFixture fixture(tables);
    fixture.setLanguage(language);
    // Read after the language is set, so codes are compared with the default text of the same
    // language. A code that yields this text has no wording of its own.
    const std::string fallback = fixture.localizer.string("aitools.reason.default");
    for (const char* code : {"cache",
                             "old_version",
                             "conversation_session",
                             "modelExclusive",
                             "modelGraphIncomplete",
                             "durable_data",
                             "partial_scan",
                             "active_version_kept",
                             "active_version_unknown",
                             "newer_version_retained",
                             "rollback_kept",
                             "worktree_partial",
                             "worktree_status_unknown",
                             "worktree_has_changes",
                             "worktree_has_ignored",
                             "worktree_read_only",
                             "tool_installed",
                             "in_use",
                             "open_files",
                             "probe_unknown",
                             "cleaned",
                             "changed"}) {
      EXPECT_NE(AIToolCleanupCopy::reason(code, fixture.localizer), fallback)
          << language << " " << code;
    }
    for (const AIDataKind kind : allCases<AIDataKind>()) {
      AIToolCleanupGroup group;
      group.kind = kind;
      group.owner = AITool::kimi;
      // A title equal to its own key would mean that no text was found for that kind.
      const std::string key = "aitools.group." + std::string(rawValue(kind));
      EXPECT_NE(AIToolCleanupCopy::groupTitle(group, fixture.localizer), key) << language;
    }
  }
}

// Negative zero must not show a minus sign, and values that are not finite become a dash. A path
// is shortened only at a folder boundary: "/Users/ab/x" starts with the letters of "/Users/a" but
// lies outside it. The home folder itself stays as it is.
TEST(AIToolCleanupCopyTest, BytesAndRelativePaths) {
  EXPECT_EQ(AIToolCleanupCopy::bytes(0), "0 B");
  EXPECT_EQ(AIToolCleanupCopy::bytes(-0.0), "0 B");
  EXPECT_EQ(AIToolCleanupCopy::bytes(std::numeric_limits<double>::infinity()), "—");
  EXPECT_EQ(AIToolCleanupCopy::bytes(std::nan("")), "—");
  EXPECT_EQ(AIToolCleanupCopy::relative("/Users/a/x/y", "/Users/a"), "~/x/y");
  EXPECT_EQ(AIToolCleanupCopy::relative("/Users/ab/x", "/Users/a"), "/Users/ab/x");
  EXPECT_EQ(AIToolCleanupCopy::relative("/Users/a", "/Users/a"), "/Users/a");
}

}  // namespace
}  // namespace corvane

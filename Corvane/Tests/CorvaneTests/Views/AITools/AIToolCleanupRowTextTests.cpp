// The candidate rows' facts: number parsing, the size column, the model and worktree lines, the
// group summaries and the routing of issue codes.
#include <gtest/gtest.h>

#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/AITools/AIToolCleanupCopy.hpp"
#include "Views/AITools/AIToolCleanupRowText.hpp"

namespace corvane {
namespace {

using namespace AIToolCleanupRowText;
using testing::LanguageFixture;

// Checks the pure functions that turn a cleanup candidate or group into row text. Candidates carry
// their facts as string metadata, so the number parser comes first and the model and worktree
// lines depend on what it accepts. The tests that produce localized text install this table, whose
// bracketed values show which key was chosen and which arguments reached it, independent of real
// wording. Sessions and tools have a ".one" entry while unverified models have none, and the last
// summary check relies on that gap.
const char* const markedRowTable =
    "\"aitools.shared_blobs\" = \"[shared %d]\";\n"
    "\"aitools.model_full_size\" = \"[full %@]\";\n"
    "\"aitools.git_status\" = \"[git %d %d %d]\";\n"
    "\"aitools.git_unknown\" = \"[git ?]\";\n"
    "\"aitools.tools_shared\" = \"[tools %d]\";\n"
    "\"aitools.models_unverified\" = \"[unverified %d]\";\n"
    "\"aitools.sessions_total\" = \"[sessions %d %@]\";\n"
    "\"aitools.sessions_total.one\" = \"[session %d %@]\";\n"
    "\"aitools.tools_shared.one\" = \"[tool %d]\";\n"
    "\"aitools.no_matching\" = \"[none]\";\n"
    "\"aitools.group_summary\" = \"[%d of %d, %@]\";\n";

// The byte count doubles as the identity: 1000 gives id "c1000" and path "/h/c1000", so two
// candidates of equal size are the same item. Zero bytes leaves the resources empty, which is how
// a test gets a candidate without a known size.
AICleanupCandidate candidate(AIDataKind kind, std::map<std::string, std::string> metadata,
                             std::uint64_t bytes = 1000) {
  AICleanupCandidate result;
  result.id = "c" + std::to_string(bytes);
  result.kind = kind;
  result.metadata = std::move(metadata);
  if (bytes > 0) {
    result.resources = {
        AIResource{.path = "/h/" + result.id, .bytes = bytes, .identity = "0:" + result.id}};
  }
  return result;
}

// The whole string has to be one optional sign followed by digits. Spaces, trailing letters, a hex
// prefix or a second sign give no value instead of a partly read one, and leading zeros stay
// decimal, so "007" is 7. Both ends of the 64-bit range parse, while one past the maximum is
// refused, not wrapped or clamped.
TEST(AIToolCleanupRowTextTest, NumbersAreASignAndDigitsWithinRange) {
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } rows[] = {
      {"3", 3},
      {"+3", 3},
      {"-3", -3},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {" 3", std::nullopt},
      {"3 ", std::nullopt},
      {"3a", std::nullopt},
      {"0x3", std::nullopt},
      {"+-3", std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(signedNumber(row.text), row.value) << row.text;
  }
  // The unsigned parser has its own upper limit: 18446744073709551615 fits and the next number
  // gives nothing. A minus sign is refused, so "-1" cannot wrap to a huge count, but a plus sign
  // is accepted as in the signed parser.
  EXPECT_EQ(unsignedNumber("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(unsignedNumber("18446744073709551616"), std::nullopt);
  EXPECT_EQ(unsignedNumber("-1"), std::nullopt);
  EXPECT_EQ(unsignedNumber("+5"), 5U);
}

TEST(AIToolCleanupRowTextTest, TheSizeColumnMarksLowerBoundsAndMissingSizes) {
  // Zero bytes means no resources here, and the column then shows a dash instead of a size of
  // zero.
  EXPECT_EQ(sizeText(candidate(AIDataKind::cache, {}, 0)), "\u2014");
  const std::string plain = sizeText(candidate(AIDataKind::cache, {}));
  EXPECT_EQ(sizeText(candidate(AIDataKind::cache, {{"sizeComplete", "false"}})), "\u2265 " + plain);
  // Just the exact text "false" marks a size as a lower bound. Other spellings, and an empty
  // value, leave the plain size.
  for (const char* other : {"False", "0", "true", ""}) {
    EXPECT_EQ(sizeText(candidate(AIDataKind::cache, {{"sizeComplete", other}})), plain) << other;
  }
}

// The candidates here are 1000 bytes, which is what fullModelBytes is compared with: 5000 is
// larger and is appended after the shared count, while 1000 is equal and is left out. A shared
// count that is zero or fails to parse, as " 3" does, gives no line, and neither does a kind other
// than model.
TEST(AIToolCleanupRowTextTest, TheModelLineNeedsSharedFilesAndALargerFullSize) {
  LanguageFixture fixture(testing::Tables{{"en", markedRowTable}});
  const struct {
    std::map<std::string, std::string> metadata;
    AIDataKind kind;
    bool line;
    bool full;
  } rows[] = {
      {{{"sharedBlobCount", "3"}, {"fullModelBytes", "5000"}}, AIDataKind::model, true, true},
      {{{"sharedBlobCount", "3"}, {"fullModelBytes", "1000"}}, AIDataKind::model, true, false},
      {{{"sharedBlobCount", "3"}}, AIDataKind::model, true, false},
      {{{"sharedBlobCount", "0"}, {"fullModelBytes", "5000"}}, AIDataKind::model, false, true},
      {{{"sharedBlobCount", "abc"}}, AIDataKind::model, false, false},
      {{{"sharedBlobCount", " 3"}}, AIDataKind::model, false, false},
      {{{"sharedBlobCount", "3"}, {"fullModelBytes", "5000"}}, AIDataKind::cache, false, false},
  };
  for (const auto& row : rows) {
    const AICleanupCandidate subject = candidate(row.kind, row.metadata);
    const std::string line = modelLine(subject, fixture.localizer);
    EXPECT_EQ(!line.empty(), row.line);
    // Asked separately from the line because the two can differ: with a shared count of 0 and 5000
    // full bytes there is a full size but no line.
    EXPECT_EQ(fullModelBytes(subject).has_value(), row.full);
    if (row.line) {
      EXPECT_EQ(line.starts_with("[shared 3]"), true) << line;
      EXPECT_EQ(line.find(" \u00B7 [full ") != std::string::npos, row.full) << line;
    }
  }
}

// The counts are shown only when gitStatus is exactly "known"; "Known" falls back to the unknown
// text even though a change count of 2 is present. Within a known state a missing or unparsable
// count reads as 0, so "2", "x" and "+4" become 2, 0 and 4.
TEST(AIToolCleanupRowTextTest, WorktreeDetailsNeedAKnownGitState) {
  LanguageFixture fixture(testing::Tables{{"en", markedRowTable}});
  const struct {
    std::map<std::string, std::string> metadata;
    const char* text;
  } rows[] = {
      {{{"gitStatus", "known"}}, "[git 0 0 0]"},
      {{{"gitStatus", "known"},
        {"trackedChanges", "2"},
        {"untrackedFiles", "x"},
        {"ignoredFiles", "+4"}},
       "[git 2 0 4]"},
      {{{"gitStatus", "Known"}, {"trackedChanges", "2"}}, "[git ?]"},
      {{}, "[git ?]"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(worktreeDetails(candidate(AIDataKind::worktree, row.metadata), fixture.localizer),
              row.text);
  }
}

// Codes match with or without the leading "ai_cleanup_". The bare word "conversation" is not
// enough to match, and a code that fits no section gives no value, so callers must handle an issue
// without a section.
TEST(AIToolCleanupRowTextTest, IssuesAreRoutedByPrefix) {
  const struct {
    const char* code;
    std::optional<AIDataSection> section;
  } rows[] = {
      {"modelRootUnverified", AIDataSection::models},
      {"ai_cleanup_model_x", AIDataSection::models},
      {"conversation_scan_partial", AIDataSection::conversations},
      {"ai_cleanup_conversation_scan_partial", AIDataSection::conversations},
      {"worktree_scan_inaccessible", AIDataSection::worktrees},
      {"ai_cleanup_in_use", std::nullopt},
      {"conversation", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(issueSection(row.code), row.section) << row.code;
  }
}

TEST(AIToolCleanupRowTextTest, GroupSummaries) {
  LanguageFixture fixture(testing::Tables{{"en", markedRowTable}});
  const AICleanupCandidate ready = candidate(AIDataKind::conversation, {}, 1000);
  AICleanupCandidate unverified = candidate(AIDataKind::model, {}, 2000);
  // One model has this reason and the other has none, yet the summary below expects 2: it counts
  // the whole group, not just the candidates with a reason.
  unverified.reason = "modelGraphIncomplete";

  AIToolCleanupGroup tools{.kind = AIDataKind::tool, .all = {ready, ready}};
  AIToolCleanupGroup models{.kind = AIDataKind::model,
                            .all = {candidate(AIDataKind::model, {}, 5), unverified}};
  // The figures differ on purpose, so the expected text reveals its source: two sessions of 2000
  // bytes in all, one of them visible with 1000 eligible bytes.
  AIToolCleanupGroup listed{.kind = AIDataKind::conversation,
                            .owner = AITool::claude,
                            .all = {ready, ready},
                            .visible = {ready},
                            .eligibleBytes = 1000,
                            .totalBytes = 2000};
  AIToolCleanupGroup unlisted = listed;
  unlisted.visible.clear();
  AIToolCleanupGroup caches{.kind = AIDataKind::cache,
                            .all = {candidate(AIDataKind::cache, {}, 5)},
                            .visible = {candidate(AIDataKind::cache, {}, 5)},
                            .totalBytes = 5};
  // Expected sizes go through the same formatter as the summaries, so these checks do not fix the
  // wording of units.
  const auto size = [](double bytes) { return AIToolCleanupCopy::bytes(bytes); };
  EXPECT_EQ(groupSummary(tools, std::nullopt, fixture.localizer), "[tools 2]");
  EXPECT_EQ(groupSummary(models, std::nullopt, fixture.localizer), "[unverified 2]");
  EXPECT_EQ(groupSummary(listed, AIConversationAge::dontList, fixture.localizer),
            "[sessions 2 " + size(2000) + "]");
  // With an age chosen but nothing visible, the summary keeps the totals of the whole group and
  // adds the no-match text after them.
  EXPECT_EQ(groupSummary(unlisted, AIConversationAge::days30, fixture.localizer),
            "[sessions 2 " + size(2000) + "] \u00B7 [none]");
  // Once sessions are listed, the counts follow the visible list, so this reads 1 of 1 although
  // the group holds two, with 1000 bytes instead of 2000.
  EXPECT_EQ(groupSummary(listed, AIConversationAge::all, fixture.localizer),
            "[1 of 1, " + size(1000) + "]");
  // This group sets no eligibleBytes, and its summary still shows the 5 bytes of its total.
  EXPECT_EQ(groupSummary(caches, std::nullopt, fixture.localizer), "[1 of 1, " + size(5) + "]");
  // One of a kind takes the singular text where the table has one.
  AIToolCleanupGroup one = listed;
  // The copy still has a visible session and its eligible bytes; with dontList the summary reads
  // just the two fields changed here.
  one.all = {ready};
  one.totalBytes = 1000;
  EXPECT_EQ(groupSummary(one, AIConversationAge::dontList, fixture.localizer),
            "[session 1 " + size(1000) + "]");
  tools.all = {ready};
  EXPECT_EQ(groupSummary(tools, std::nullopt, fixture.localizer), "[tool 1]");
  models.all = {unverified};
  EXPECT_EQ(groupSummary(models, std::nullopt, fixture.localizer), "[unverified 1]")
      << "without a singular text the plural one serves";
}

}  // namespace
}  // namespace corvane

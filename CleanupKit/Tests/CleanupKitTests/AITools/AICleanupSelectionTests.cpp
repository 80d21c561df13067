/*
 * Checks how cleanup candidates are narrowed down step by step: by conversation age, by each
 * tool's age preset, by the ids that were selected, and at last to a list of paths without
 * overlaps. The helpers build candidates that are ready and own one resource by default, so a test
 * spells out just the fields it turns on. Ages are measured from one fixed instant that is passed
 * in, which keeps the results independent of the real clock. Lists are compared in order, so the
 * order of the results is checked too.
 */
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/AITools/AICleanupSelection.hpp>
#include <CleanupKit/Model/CleanupReusePolicy.hpp>

namespace corvane {
namespace {

using std::chrono::seconds;

// Counted in seconds so that a limit can be passed by exactly one second: 30 * day is 2,592,000 s,
// and the next row uses 2,592,001 s.
constexpr seconds day(86'400);
const Clock::WallTime now(seconds(1'750'000'000));

AIResource resource(std::string path) {
  AIResource made;
  // The identity has to be built before the next line moves the path away. For "/x" it is
  // "1:/x:16384".
  made.identity = "1:" + path + ":16384";
  made.path = std::move(path);
  made.bytes = 1;
  return made;
}

// The default resource matters: a candidate with an empty resource list can't be approved, so
// tests that want that case pass {} themselves.
AICleanupCandidate candidate(std::string id, AITool tool, AIDataKind kind,
                             std::optional<Clock::WallTime> lastActivity = std::nullopt,
                             std::vector<AIResource> resources = {resource("/r")},
                             AICandidateState state = AICandidateState::ready) {
  return AICleanupCandidate::make({.id = std::move(id),
                                   .tool = tool,
                                   .kind = kind,
                                   .resources = std::move(resources),
                                   .state = state,
                                   .lastActivity = lastActivity});
}

std::vector<std::string> idsOf(const std::vector<AICleanupCandidate>& candidates) {
  std::vector<std::string> ids;
  for (const AICleanupCandidate& shown : candidates) {
    ids.push_back(shown.id);
  }
  return ids;
}

TEST(AICleanupSelectionTests, PresetsListConversationsStrictlyOlderThanTheirDays) {
  struct Case {
    AIConversationAge age;
    // Positive values lie in the past and negative ones in the future: -seconds(1) becomes now + 1
    // s below.
    std::optional<Clock::Duration> beforeNow;  // nothing: no date
    bool expected;
  };
  // Each day preset has a pair of rows around its limit. An age of exactly 30 days is not listed,
  // one second more is.
  const std::vector<Case> cases = {
      {AIConversationAge::days30, 30 * day, false},
      {AIConversationAge::days30, 30 * day + seconds(1), true},
      {AIConversationAge::days90, 90 * day, false},
      {AIConversationAge::days90, 90 * day + seconds(1), true},
      {AIConversationAge::days180, 180 * day, false},
      {AIConversationAge::days180, 180 * day + seconds(1), true},
      {AIConversationAge::days365, 365 * day, false},
      {AIConversationAge::days365, 365 * day + seconds(1), true},
      {AIConversationAge::days365, 3650 * day, true},
      {AIConversationAge::days30, seconds(0), false},
      // A date in the future is never listed, except under "all".
      {AIConversationAge::days30, -seconds(1), false},
      {AIConversationAge::all, -seconds(1), true},
      {AIConversationAge::days30, std::nullopt, false},
      {AIConversationAge::all, std::nullopt, true},
      {AIConversationAge::all, seconds(0), true},
      {AIConversationAge::dontList, 3650 * day, false},
      {AIConversationAge::dontList, std::nullopt, false},
  };
  for (const Case& row : cases) {
    const std::optional<Clock::WallTime> date =
        row.beforeNow ? std::optional(now - *row.beforeNow) : std::nullopt;
    EXPECT_EQ(includes(row.age, date, now), row.expected)
        << rawValue(row.age) << " " << (row.beforeNow ? row.beforeNow->count() : -1);
  }
  // Taken as an ordinary date, the distant past would be older than 30 days and be listed, so it
  // has to be told apart.
  EXPECT_FALSE(includes(AIConversationAge::days30, CleanupReusePolicy::distantPast, now))
      << "the distant past stands for no date";

  const auto ages = allCases<AIConversationAge>();
  std::vector<std::optional<int>> dayCounts;
  for (const AIConversationAge age : ages) {
    dayCounts.push_back(days(age));
  }
  // The first and last presets, dontList and all, have no day count, so code that needs a number
  // of days must handle both.
  EXPECT_EQ(dayCounts,
            (std::vector<std::optional<int>>{std::nullopt, 30, 90, 180, 365, std::nullopt}));
  EXPECT_EQ(rawValue(ages.front()), "dontList");
  EXPECT_EQ(fromRaw<AIConversationAge>("days90"), AIConversationAge::days90);
  // An unknown raw value gives nothing rather than falling back to some preset.
  EXPECT_EQ(fromRaw<AIConversationAge>("days60"), std::nullopt);
}

TEST(AICleanupSelectionTests, VisibilityFiltersOnlyConversationsByTheirToolsPreset) {
  const std::vector<AICleanupCandidate> candidates = {
      candidate("cache", AITool::codex, AIDataKind::cache),
      candidate("old-codex", AITool::codex, AIDataKind::conversation, now - 40 * day),
      candidate("new-codex", AITool::codex, AIDataKind::conversation, now - 10 * day),
      candidate("undated-claude", AITool::claude, AIDataKind::conversation),
      candidate("old-kimi", AITool::kimi, AIDataKind::conversation, now - 400 * day),
      candidate("worktree", AITool::claude, AIDataKind::worktree, std::nullopt, {},
                AICandidateState::reviewOnly),
  };
  EXPECT_EQ(idsOf(AICleanupSelection::visible(candidates, {}, now)),
            (std::vector<std::string>{"cache", "worktree"}))
      << "a tool without a preset lists no conversations";
  // Codex lists the conversation of 40 days but not the one of 10. The undated one passes under
  // "all", while dontList hides even one of 400 days. The cache and the worktree pass without
  // regard to presets.
  EXPECT_EQ(idsOf(AICleanupSelection::visible(candidates,
                                              {{AITool::codex, AIConversationAge::days30},
                                               {AITool::claude, AIConversationAge::all},
                                               {AITool::kimi, AIConversationAge::dontList}},
                                              now)),
            (std::vector<std::string>{"cache", "old-codex", "undated-claude", "worktree"}));
}

TEST(AICleanupSelectionTests, ApprovalKeepsSelectedSelectableCandidatesInTheirOrder) {
  const std::vector<AICleanupCandidate> candidates = {
      candidate("b", AITool::codex, AIDataKind::cache),
      candidate("worktree", AITool::claude, AIDataKind::worktree),
      candidate("busy", AITool::cursor, AIDataKind::cache, std::nullopt, {resource("/busy")},
                AICandidateState::inUse),
      candidate("empty", AITool::ollama, AIDataKind::model, std::nullopt, {}),
      candidate("a", AITool::kimi, AIDataKind::conversation),
  };
  EXPECT_TRUE(AICleanupSelection::approved({}, candidates).empty());
  EXPECT_TRUE(AICleanupSelection::approved({"worktree"}, candidates).empty())
      << "a ready worktree is never approved";
  // The result follows the candidates' order, so "b" comes before "a". "busy" is in use, "empty"
  // has no resources, and "gone" matches no candidate and is ignored.
  EXPECT_EQ(idsOf(AICleanupSelection::approved({"a", "b", "busy", "empty", "worktree", "gone"},
                                               candidates)),
            (std::vector<std::string>{"b", "a"}));
}

TEST(AICleanupSelectionTests, ResourcesOfASelectionCountAFolderAndItsContentsOnce) {
  // The inner folder comes before the outer one, so dropping "/x/y" can't depend on having seen
  // "/x" first.
  const std::vector<AICleanupCandidate> candidates = {
      candidate("inner", AITool::codex, AIDataKind::cache, std::nullopt, {resource("/x/y")}),
      candidate("outer", AITool::codex, AIDataKind::cache, std::nullopt, {resource("/x")}),
      candidate("other", AITool::claude, AIDataKind::cache, std::nullopt,
                {resource("/w"), resource("/x/z")}),
  };
  std::vector<std::string> paths;
  for (const AIResource& kept : AICleanupSelection::resources(candidates)) {
    paths.push_back(kept.path);
  }
  // "/x" stands for "/x/y" and "/x/z" as well. "/w" comes first although its candidate is last, so
  // the paths don't follow the candidates' order.
  EXPECT_EQ(paths, (std::vector<std::string>{"/w", "/x"}));
  EXPECT_TRUE(AICleanupSelection::resources({}).empty());
}

}  // namespace
}  // namespace corvane

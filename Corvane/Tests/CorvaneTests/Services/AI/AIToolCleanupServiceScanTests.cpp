/*
 * Exercises the cleanup service from finding data to showing it. Two plain tests call the static
 * functions that name a tool's owner and turn installed tools into candidates. The fixture tests
 * load inventories and process or open-file answers into the fake world, run a scan until the
 * preview phase, then read candidates, groups, totals and selection back from the service. World
 * settings must be in place before the scan starts, and tests that stop a scan first hold its
 * models stage so that the stop lands at a known point.
 */
#include "AIToolCleanupServiceFixture.hpp"

namespace corvane::testing {
namespace {

using Phase = AIToolCleanupService::Phase;

// Fills just the fields that ownership and program paths depend on. Channel and byte counts keep
// their defaults, so a test that needs them sets them afterwards.
CliTool cliTool(std::string id, std::string packageId, std::string name,
                std::vector<std::string> bins, std::vector<std::string> programPaths) {
  CliTool tool;
  tool.id = std::move(id);
  tool.packageId = std::move(packageId);
  tool.displayName = std::move(name);
  tool.bins = std::move(bins);
  tool.programPaths = std::move(programPaths);
  return tool;
}

// Row b holds two keywords, claude in the package id and codex in the display name, and must
// resolve to codex alone. Row a shows that case is ignored, row c that a bin name is enough by
// itself, and row d that a tool without a keyword has no owner.
TEST(AIToolCleanupOwnerTest, KeywordTableOrderAndCase) {
  struct Row {
    CliTool tool;
    std::optional<AITool> owner;
  };
  const std::vector<Row> rows{
      {cliTool("a", "pkg", "LM-STUDIO helper", {}, {"/bin/a"}), AITool::lmstudio},
      {cliTool("b", "claude-pack", "codex runner", {}, {"/bin/b"}), AITool::codex},
      {cliTool("c", "x", "y", {"gemini"}, {"/bin/c"}), AITool::gemini},
      {cliTool("d", "x", "y", {"tool"}, {"/bin/d"}), std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(AIToolCleanupService::owner(row.tool), row.owner) << row.tool.displayName;
  }
}

// Of the three tools only codex has both an owner and a program path. The Claude entry has no path
// and the last one has a path but no owner, so each fails exactly one of the two conditions.
TEST(AIToolCleanupOwnerTest, ToolCandidatesNeedAnOwnerAndAProgramPath) {
  CliTool codex = cliTool("npm:codex", "@openai/codex", "Codex", {"codex"}, {"/opt/codex", "/b"});
  codex.channel = CliToolChannel::npm;
  codex.programBytes = 42;
  const std::vector<AICleanupCandidate> candidates = AIToolCleanupService::toolCandidates(
      {codex, cliTool("x", "claude", "Claude", {}, {}), cliTool("y", "z", "other", {}, {"/p"})});
  // Stops the test here on a wrong count, because the next line indexes the first element.
  ASSERT_EQ(candidates.size(), 1U);
  const AICleanupCandidate& candidate = candidates[0];
  // The candidate id is the tool's own id behind a "cli:" prefix, so "npm:codex" becomes
  // "cli:npm:codex".
  EXPECT_EQ(candidate.id, "cli:npm:codex");
  EXPECT_EQ(candidate.kind, AIDataKind::tool);
  EXPECT_EQ(candidate.state, AICandidateState::reviewOnly);
  EXPECT_EQ(candidate.reason, "tool_installed");
  // With two program paths, the first one becomes the context path.
  EXPECT_EQ(candidate.contextPath, "/opt/codex");
  EXPECT_EQ(candidate.metadata.at("channel"), "npm");
  // Metadata holds text, so 42 bytes reads "42", and the data size that was not set reads "0"
  // instead of being absent.
  EXPECT_EQ(candidate.metadata.at("programBytes"), "42");
  EXPECT_EQ(candidate.metadata.at("dataBytes"), "0");
  // A review-only candidate is listed for information and can't be ticked for cleaning.
  EXPECT_FALSE(candidate.canSelect());
}

// Three candidates share the id "dup", two within one stage and one from a later stage. The first
// one met is kept, with its resource "a", and the others are dropped without being merged into it.
TEST_F(AIToolCleanupServiceTest, ScanMergesStagesKeepingFirstIdsAndSortedIssues) {
  setInventory("appData",
               {candidateOf("dup", AIDataKind::cache, AITool::cursor, {resourceAt("a", 1)}),
                candidateOf("dup", AIDataKind::cache, AITool::cursor, {resourceAt("b", 2)})},
               {"z_issue", "a_issue"});
  setInventory("conversations",
               {candidateOf("dup", AIDataKind::conversation, AITool::claude, {resourceAt("c", 3)})},
               {"a_issue"});
  scanToPreview();
  ASSERT_EQ(service->candidates().size(), 1U);
  EXPECT_EQ(service->candidates()[0].resources[0].path, resourceAt("a", 1).path);
  // The stages report z, a and a again; the service shows each issue once, in sorted order.
  EXPECT_EQ(service->issues(), (std::vector<std::string>{"a_issue", "z_issue"}));
  // Reported issues make the scan partial, yet it still counts as finished: it has a date and
  // needs no rescan.
  EXPECT_EQ(service->scanJourney().status(), ScanJourney::Status::partial);
  EXPECT_EQ(service->scanDate(), clock->now());
  EXPECT_FALSE(service->requiresRescan());
}

// A stop keeps the results of finished stages. The call counts at the end prove that the second
// run did not repeat them.
TEST_F(AIToolCleanupServiceTest, ResumeAfterAStopDuringModelsRerunsOnlyModels) {
  setInventory("appData",
               {candidateOf("cache", AIDataKind::cache, AITool::cursor, {resourceAt("a", 1)})});
  setInventory("models",
               {candidateOf("model", AIDataKind::model, AITool::ollama, {resourceAt("m", 9)})});
  world->holdModels = true;
  service->startScan(false);
  // Reaching the models hint means the earlier stages are done, while the held models stage can't
  // finish before the cancel.
  drainUntil([&] { return service->scanHint() == "scan.stage.models"; });
  service->cancelScan();
  // The cache found before the stop is enough to show a preview, but an incomplete scan must not
  // be cleaned from until it is resumed or repeated.
  EXPECT_EQ(service->phase(), Phase::preview);
  EXPECT_TRUE(service->requiresRescan());
  EXPECT_FALSE(service->canClean());
  EXPECT_EQ(service->scanJourney().status(), ScanJourney::Status::stopped);
  {
    // The scan's work may still look at this flag, so it changes under the world's mutex. The
    // inner scope frees the mutex before the next scan starts.
    std::lock_guard lock(world->mutex);
    world->holdModels = false;
  }
  // Passing true continues the stopped scan; the first call passed false to begin a new one.
  service->startScan(true);
  drainUntil([&] { return service->phase() == Phase::preview; });
  std::lock_guard lock(world->mutex);
  EXPECT_EQ(world->calls["appData"], 1);
  EXPECT_EQ(world->calls["cliData"], 1);
  EXPECT_EQ(world->calls["conversations"], 1);
  EXPECT_EQ(world->calls["worktrees"], 1);
  // One candidate was kept from the first run and the other comes from the resumed models stage.
  EXPECT_EQ(service->candidates().size(), 2U);
  EXPECT_FALSE(service->requiresRescan());
}

// Same stop as in the resume test, but with empty inventories: there is nothing to preview, so the
// service returns to idle.
TEST_F(AIToolCleanupServiceTest, CancelBeforeAnythingWasFoundLeavesIdle) {
  world->holdModels = true;
  service->startScan(false);
  drainUntil([&] { return service->scanHint() == "scan.stage.models"; });
  service->cancelScan();
  EXPECT_EQ(service->phase(), Phase::idle);
  // The stopped scan's work ends without completing anything.
  queue.drain();
  EXPECT_FALSE(service->scanDate().has_value());
}

// Five candidates cost two process questions and one open-file capture. The caches take their
// state from their tool's process, so the two cursor caches share one answer, while the models are
// told apart by the open files.
TEST_F(AIToolCleanupServiceTest, ProbeAsksEachToolOnceAndCapturesOpenFilesOnce) {
  const AIResource held = resourceAt("models/held", 5);
  setInventory("appData",
               {candidateOf("c1", AIDataKind::cache, AITool::cursor, {resourceAt("a", 1)}),
                candidateOf("c2", AIDataKind::cache, AITool::cursor, {resourceAt("b", 1)}),
                candidateOf("c3", AIDataKind::cache, AITool::claude, {resourceAt("c", 1)})});
  setInventory("models",
               {candidateOf("m1", AIDataKind::model, AITool::ollama, {held}),
                candidateOf("m2", AIDataKind::model, AITool::ollama, {resourceAt("m2", 1)})});
  world->processStates = {{AITool::cursor, AIToolCleanupActivity::inUse},
                          {AITool::claude, AIToolCleanupActivity::unknown}};
  // Only the path of m1's resource is open, so m1 is in use and m2, owned by the same tool, stays
  // ready.
  world->openFiles = std::set<std::string>{held.path};
  scanToPreview();
  EXPECT_EQ(world->processQuestions.load(), 2);
  EXPECT_EQ(world->openFileCaptures.load(), 1);
  // Keyed by id so that the checks don't depend on candidate order. A missing id would yield a
  // default pair with an empty reason.
  std::map<std::string, std::pair<AICandidateState, std::string>> states;
  for (const AICleanupCandidate& candidate : service->candidates()) {
    states[candidate.id] = {candidate.state, candidate.reason};
  }
  EXPECT_EQ(states["c1"], std::pair(AICandidateState::inUse, std::string("in_use")));
  EXPECT_EQ(states["c2"], std::pair(AICandidateState::inUse, std::string("in_use")));
  EXPECT_EQ(states["c3"], std::pair(AICandidateState::unknown, std::string("probe_unknown")));
  EXPECT_EQ(states["m1"], std::pair(AICandidateState::inUse, std::string("open_files")));
  EXPECT_EQ(states["m2"].first, AICandidateState::ready);
}

// Caches share one group, while conversations get one group per owner, with the owner at the end
// of the group id. The claude group comes before the kimi one although kimi was supplied first.
TEST_F(AIToolCleanupServiceTest, GroupsBySectionKindAndConversationOwner) {
  setInventory("appData",
               {candidateOf("small", AIDataKind::cache, AITool::cursor, {resourceAt("s", 1)}),
                candidateOf("tie-b", AIDataKind::cache, AITool::cursor, {resourceAt("b", 7)}),
                candidateOf("tie-a", AIDataKind::cache, AITool::cursor, {resourceAt("a", 7)})});
  setInventory("conversations",
               {candidateOf("k1", AIDataKind::conversation, AITool::kimi, {resourceAt("k", 2)}),
                candidateOf("x1", AIDataKind::conversation, AITool::claude, {resourceAt("x", 3)})});
  scanToPreview();
  std::vector<std::string> ids;
  for (const AIToolCleanupGroup& group : service->groups()) {
    ids.push_back(group.id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"cliData:cache", "conversations:conversation:claude",
                                           "conversations:conversation:kimi"}));
  const AIToolCleanupGroup& caches = service->groups()[0];
  std::vector<std::string> order;
  for (const AICleanupCandidate& candidate : caches.visible) {
    order.push_back(candidate.id);
  }
  // Larger candidates come first and equal sizes are ordered by id: 7 and 7 give tie-a before
  // tie-b, then small with 1.
  EXPECT_EQ(order, (std::vector<std::string>{"tie-a", "tie-b", "small"}));
  service->toggle(service->groups()[2].visible[0]);
  // The selection must exist before the age changes, or the zero counts below would prove nothing.
  ASSERT_EQ(service->selectedCount(), 1);
  // Hiding a tool's conversations keeps its group in the list but empties it and drops its items
  // from the selection.
  service->setAge(AIConversationAge::dontList, AITool::kimi);
  EXPECT_TRUE(service->groups()[2].visible.empty());
  EXPECT_EQ(service->groups()[2].eligibleBytes, 0U);
  EXPECT_EQ(service->selectedCount(), 0);
  EXPECT_EQ(service->selectedBytes(), 0U);
}

TEST_F(AIToolCleanupServiceTest, TotalsAndSelectedBytesFollowWhatIsShownAndSelectable) {
  setInventory("appData",
               {candidateOf("free", AIDataKind::cache, AITool::cursor, {resourceAt("f", 5)}),
                candidateOf("held", AIDataKind::cache, AITool::cursor, {resourceAt("h", 7)},
                            AICandidateState::inUse)});
  setInventory("conversations",
               {candidateOf("k1", AIDataKind::conversation, AITool::kimi, {resourceAt("k1", 2)}),
                candidateOf("k2", AIDataKind::conversation, AITool::kimi, {resourceAt("k2", 3)})});
  scanToPreview();
  using Totals = std::pair<std::uint64_t, std::uint64_t>;
  // Looks the groups up afresh on each call, so it sees the effect of an age change. It returns
  // the first group of the kind, which is enough here because the conversations all belong to one
  // tool.
  const auto totals = [&](AIDataKind kind) {
    for (const AIToolCleanupGroup& group : service->groups()) {
      if (group.kind == kind) {
        return Totals(group.eligibleBytes, group.totalBytes);
      }
    }
    return Totals(0, 0);
  };
  // The cache in use adds its 7 bytes to the total but not to the eligible bytes: 5 of 12.
  EXPECT_EQ(totals(AIDataKind::cache), Totals(5, 12));
  EXPECT_EQ(totals(AIDataKind::conversation), Totals(5, 5));
  EXPECT_EQ(service->eligibleBytes(), 10U);

  service->selectAllEligible();
  EXPECT_EQ(service->selectedCount(), 3);
  EXPECT_EQ(service->selectedBytes(), 10U);
  service->setAge(AIConversationAge::dontList, AITool::kimi);
  // Hidden conversations still count in the group's total of 5, while their eligible bytes fall to
  // 0.
  EXPECT_EQ(totals(AIDataKind::conversation), Totals(0, 5));
  EXPECT_EQ(service->eligibleBytes(), 5U);
  EXPECT_EQ(service->selectedCount(), 1);
  EXPECT_EQ(service->selectedBytes(), 5U);
  // Showing the conversations again restores the eligible bytes to 10 but not their selection.
  service->setAge(AIConversationAge::all, AITool::kimi);
  EXPECT_EQ(service->eligibleBytes(), 10U);
  EXPECT_EQ(service->selectedIDs(), std::set<std::string>{"free"}) << "hidden ones dropped out";
  EXPECT_EQ(service->selectedBytes(), 5U);
  // Index 2 is k1, after free and held, so its 2 bytes raise the selected 5 to 7.
  service->toggle(service->candidates()[2]);
  EXPECT_EQ(service->selectedCount(), 2);
  EXPECT_EQ(service->selectedBytes(), 7U);
}

}  // namespace
}  // namespace corvane::testing

/*
 * Checks how a selection is built, which requests cleanSelected accepts, and what a finished run
 * leaves behind. The shared setup scripts five candidates, three of them selectable, and scans
 * them into preview. Control then goes from a selection through cleanSelected to the scripted
 * executor, and the result is applied when the main queue is drained by hand. Time moves by
 * advancing the manual clock, and a drain afterwards decides whether an expiry gets to run before
 * the next call.
 */
#include <stdexcept>

#include "AIToolCleanupServiceFixture.hpp"

namespace corvane::testing {
namespace {

using Phase = AIToolCleanupService::Phase;

class AIToolCleanupCleanTest : public AIToolCleanupServiceTest {
 protected:
  void SetUp() override {
    AIToolCleanupServiceTest::SetUp();
    // The inventories must be in place before scanToPreview, since the scan reads them. The
    // selectable candidates hold 4, 3 and 2 + 2 bytes, the other two 1 byte each.
    setInventory("appData",
                 {candidateOf("cache", AIDataKind::cache, AITool::cursor, {resourceAt("a", 4)}),
                  candidateOf("old", AIDataKind::oldVersion, AITool::claude, {resourceAt("o", 3)}),
                  candidateOf("busy", AIDataKind::cache, AITool::cursor, {resourceAt("u", 1)},
                              AICandidateState::inUse),
                  candidateOf("tree", AIDataKind::worktree, AITool::codex, {resourceAt("w", 1)})});
    setInventory("conversations", {candidateOf("conv", AIDataKind::conversation, AITool::claude,
                                               {resourceAt("c1", 2), resourceAt("c2", 2)})});
    scanToPreview();
  }

  // Throws instead of returning null, so a missing id fails the test. The reference points into
  // the list that candidates() exposes, so tests look an id up again after a run.
  const AICleanupCandidate& find(const std::string& id) {
    for (const AICleanupCandidate& candidate : service->candidates()) {
      if (candidate.id == id) {
        return candidate;
      }
    }
    throw std::runtime_error("no candidate " + id);
  }
};

TEST_F(AIToolCleanupCleanTest, SelectionOperationsKeepToSelectableCandidates) {
  service->toggle(find("busy"));
  service->toggle(find("tree"));
  EXPECT_TRUE(service->selectedIDs().empty());
  service->toggle(find("conv"));
  service->toggle(find("conv"));
  EXPECT_TRUE(service->selectedIDs().empty());
  service->toggle(find("conv"));
  // Having conv selected first shows that this call replaces the selection rather than adding to
  // it.
  service->selectLowRiskOnly();
  EXPECT_EQ(service->selectedIDs(), (std::set<std::string>{"cache", "old"}));
  EXPECT_EQ(service->lowRiskCount(), 2);
  service->selectAllEligible();
  EXPECT_EQ(service->selectedIDs(), (std::set<std::string>{"cache", "old", "conv"}));
  // cache 4 + old 3 + conv 2 + 2 = 11; counting busy and tree as well would give 13.
  EXPECT_EQ(service->selectedBytes(), 11U);
  EXPECT_EQ(service->eligibleBytes(), 11U);
}

TEST_F(AIToolCleanupCleanTest, ToggleGroupSelectsAllThenNone) {
  const AIToolCleanupGroup* caches = nullptr;
  for (const AIToolCleanupGroup& group : service->groups()) {
    if (group.id == "cliData:cache") {
      caches = &group;
    }
  }
  ASSERT_NE(caches, nullptr);
  // A copy gives both calls the same argument, whatever toggling does to the list behind the
  // pointer. The candidate busy is a cache too, but being in use it stays out of the selection.
  const AIToolCleanupGroup group = *caches;
  service->toggleGroup(group);
  EXPECT_EQ(service->selectedIDs(), (std::set<std::string>{"cache"}));
  service->toggleGroup(group);
  EXPECT_TRUE(service->selectedIDs().empty());
}

TEST_F(AIToolCleanupCleanTest, SelectionIsRefusedOutsideAnEditablePreview) {
  clock->advance(301s);
  queue.drain();
  ASSERT_TRUE(service->requiresRescan());
  service->selectAllEligible();
  service->toggle(find("cache"));
  EXPECT_TRUE(service->selectedIDs().empty());
}

struct CleanCase {
  const char* name;
  bool staleRevision;
  bool itemsDiffer;
  std::chrono::milliseconds elapsed;
  bool emptyItems;
  bool starts;
  bool requiresRescan;
  bool selectionKept;
};

class AIToolCleanSelectedTest : public AIToolCleanupCleanTest,
                                public ::testing::WithParamInterface<CleanCase> {};

TEST_P(AIToolCleanSelectedTest, ChecksInOrder) {
  const CleanCase& row = GetParam();
  if (!row.emptyItems) {
    service->selectAllEligible();
  }
  std::vector<AICleanupCandidate> items = selectedItems();
  // Leaves two of the three selected items, so the request no longer matches the selection.
  if (row.itemsDiffer) {
    items.pop_back();
  }
  // The queue is not drained here, so the expiry has not run and cleanSelected must notice the age
  // itself. That is why the Expired row still has its selection.
  clock->advance(row.elapsed);
  const std::int64_t revision = service->generation() - (row.staleRevision ? 1 : 0);
  service->cleanSelected(items, revision);
  EXPECT_EQ(service->phase() == Phase::cleaning, row.starts);
  if (row.starts) {
    drainUntil([&] { return service->phase() == Phase::preview; });
    EXPECT_TRUE(service->selectedIDs().empty());
  } else {
    EXPECT_EQ(service->requiresRescan(), row.requiresRescan);
    EXPECT_EQ(!service->selectedIDs().empty(), row.selectionKept);
  }
  EXPECT_EQ(service->requiresRescan(), row.requiresRescan);
}

// The limit is inclusive: 300'000 ms still starts a run and 300'001 ms does not.
INSTANTIATE_TEST_SUITE_P(
    Matrix, AIToolCleanSelectedTest,
    ::testing::Values(CleanCase{"StaleRevision", true, false, 0ms, false, false, true, false},
                      CleanCase{"ItemsDiffer", false, true, 0ms, false, false, true, false},
                      CleanCase{"Expired", false, false, 300'001ms, false, false, true, true},
                      CleanCase{"AtTheDeadline", false, false, 300'000ms, false, true, false,
                                false},
                      CleanCase{"NothingSelected", false, false, 0ms, true, false, true, false},
                      CleanCase{"Accepted", false, false, 0ms, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AIToolCleanupCleanTest, RunMarksCleanedAndChangedCandidates) {
  service->selectAllEligible();
  // c1 still moves, so conv ends up partly moved and counts as changed, not cleaned. The executor
  // alone reads failing and no run is active yet, so no lock is needed.
  world->failing = {resourceAt("c2", 2).path};
  cleanSelection();
  EXPECT_EQ(find("cache").state, AICandidateState::retained);
  EXPECT_EQ(find("cache").reason, "cleaned");
  EXPECT_EQ(find("old").reason, "cleaned");
  EXPECT_EQ(find("conv").state, AICandidateState::unknown);
  EXPECT_EQ(find("conv").reason, "changed");
  EXPECT_EQ(service->cleanedIDs(), (std::set<std::string>{"cache", "old"}));
  EXPECT_TRUE(service->selectedIDs().empty());
  ASSERT_TRUE(service->lastResult().has_value());
  EXPECT_EQ(service->progress(), 0.5);
  EXPECT_FALSE(service->requiresRescan());
  // Cleaned ids are never selected again.
  service->selectAllEligible();
  EXPECT_TRUE(service->selectedIDs().empty());
  // Nothing but a model in the run refreshes the model inventory.
  EXPECT_EQ(world->calls["models"], 1);
}

TEST_F(AIToolCleanupCleanTest, ProgressArrivingAfterTheRunIsDropped) {
  service->selectAllEligible();
  cleanSelection();
  AIToolCleanupService::ProgressHandler late;
  {
    std::lock_guard lock(world->mutex);
    late = world->lastProgress;
  }
  // Called outside the lock, after the run has ended. The drain delivers whatever the handler
  // queued, so progress still at 0.5 means that 0.9 was discarded.
  late(0.9);
  queue.drain();
  EXPECT_EQ(service->progress(), 0.5);
}

TEST_F(AIToolCleanupCleanTest, MarkingACommandLineToolCleaned) {
  CliTool tool;
  tool.id = "npm:none";
  service->markCLIToolCleaned(tool);
  // The id is recorded with a cli: prefix although no scanned candidate carries it.
  EXPECT_TRUE(service->cleanedIDs().contains("cli:npm:none"));
  EXPECT_EQ(service->candidates().size(), 5U);
}

TEST_F(AIToolCleanupServiceTest, CleaningAModelRefreshesTheRemainingModels) {
  AICleanupCandidate gone =
      candidateOf("m-gone", AIDataKind::model, AITool::ollama, {resourceAt("m1", 5)});
  AICleanupCandidate kept =
      candidateOf("m-kept", AIDataKind::model, AITool::ollama, {resourceAt("m2", 5)});
  setInventory("models", {gone, kept});
  scanToPreview();
  service->toggle(gone);
  AICleanupCandidate fresh = kept;
  fresh.resources[0].bytes = 77;
  {
    // The script changes after the scan, so the 77 bytes and the open file can be seen only
    // through a second read of the models. The count goes from 1 to 2, and the refreshed candidate
    // is weighed against the open files again.
    std::lock_guard lock(world->mutex);
    world->inventories["models"] = AICleanupInventory{{fresh}, {}, {}};
    world->openFiles = std::set<std::string>{fresh.resources[0].path};
  }
  cleanSelection();
  EXPECT_EQ(world->calls["models"], 2);
  const AICleanupCandidate& refreshed = service->candidates()[1];
  EXPECT_EQ(refreshed.resources[0].bytes, 77U);
  EXPECT_EQ(refreshed.state, AICandidateState::inUse);
  EXPECT_EQ(refreshed.reason, "open_files");
  EXPECT_EQ(service->candidates()[0].reason, "cleaned");
}

}  // namespace
}  // namespace corvane::testing

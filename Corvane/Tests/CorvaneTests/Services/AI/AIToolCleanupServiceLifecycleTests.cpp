/*
 * Checks how long a preview stays valid and what ends it: age, a request with an old revision, and
 * announced file changes. Setup scripts one cache and one conversation of two files without
 * scanning, so tests choose when the scan date is set. Expiry follows the manual clock and takes
 * effect once the queue is drained, while announced paths are compared with the resources of
 * candidates not yet cleaned. Announcements made during a run are settled by the time its result
 * has been applied.
 */
#include "AIToolCleanupServiceFixture.hpp"

namespace corvane::testing {
namespace {

using Phase = AIToolCleanupService::Phase;

class AIToolCleanupLifecycleTest : public AIToolCleanupServiceTest {
 protected:
  void SetUp() override {
    AIToolCleanupServiceTest::SetUp();
    setInventory("appData", {candidateOf("cache-b", AIDataKind::cache, AITool::cursor,
                                         {resourceAt("a/b", 100)})});
    setInventory("conversations",
                 {candidateOf("conv-1", AIDataKind::conversation, AITool::claude,
                              {resourceAt("c/one.jsonl", 10), resourceAt("c/one.json", 5)})});
  }
};

TEST_F(AIToolCleanupLifecycleTest, FreshServiceIsIdleWithEveryAgeAll) {
  EXPECT_EQ(service->phase(), Phase::idle);
  EXPECT_EQ(service->scanHint(), "aitools.stage.tools");
  for (const AITool tool : allCases<AITool>()) {
    EXPECT_EQ(service->age(tool), AIConversationAge::all);
  }
  EXPECT_FALSE(service->hasPreview());
  EXPECT_FALSE(service->canClean());
  EXPECT_FALSE(service->requiresRescan());
}

TEST_F(AIToolCleanupLifecycleTest, CanCleanHoldsAtExactlyThreeHundredSecondsOnly) {
  scanToPreview();
  service->selectAllEligible();
  ASSERT_EQ(service->selectedCount(), 2);
  // Without a drain the expiry cannot run, so this tests canClean's own comparison: 300.000 s
  // passes and 300.001 s does not.
  clock->advance(300s);
  EXPECT_TRUE(service->canClean());
  clock->advance(1ms);
  EXPECT_FALSE(service->canClean());
}

TEST_F(AIToolCleanupLifecycleTest, ExpiryEndsValidityAndKeepsPhaseAndGroups) {
  scanToPreview();
  service->selectAllEligible();
  clock->advance(299s);
  queue.drain();
  EXPECT_FALSE(service->requiresRescan());
  // 299 + 1 reaches the deadline exactly, and the drained expiry ends the preview there, though
  // canClean alone would still accept that age.
  clock->advance(1s);
  queue.drain();
  EXPECT_TRUE(service->requiresRescan());
  EXPECT_TRUE(service->selectedIDs().empty());
  EXPECT_EQ(service->phase(), Phase::preview);
  EXPECT_FALSE(service->groups().empty());
}

TEST_F(AIToolCleanupLifecycleTest, ExpiryWakingAfterANewScanLeavesTheNewPreviewAlone) {
  scanToPreview();
  clock->advance(200s);
  queue.drain();
  scanToPreview();  // a new scan date, 200 s later
  // The clock now stands at 300 s, the first deadline. The second scan began at 200 s and lasts
  // until 500 s, which the next advance reaches.
  clock->advance(100s);
  queue.drain();  // the first scan's deadline passes
  EXPECT_FALSE(service->requiresRescan());
  clock->advance(200s);
  queue.drain();
  EXPECT_TRUE(service->requiresRescan());
}

TEST_F(AIToolCleanupLifecycleTest, CancelInPreviewBumpsGenerationSoAnOldRevisionIsRefused) {
  scanToPreview();
  service->selectAllEligible();
  const std::int64_t revision = service->generation();
  const std::vector<AICleanupCandidate> items = selectedItems();
  // The selection survives, so the items still match it and the old revision is the one ground for
  // refusal.
  service->cancelScan();
  EXPECT_EQ(service->phase(), Phase::preview);
  EXPECT_EQ(service->selectedCount(), 2);
  service->cleanSelected(items, revision);
  EXPECT_EQ(service->phase(), Phase::preview);
  EXPECT_TRUE(service->requiresRescan());
  EXPECT_TRUE(service->selectedIDs().empty());
  // An empty list shows that the refusal comes before the executor is called.
  EXPECT_TRUE(world->executed.empty());
}

struct NotificationCase {
  const char* name;
  std::optional<std::vector<std::string>> paths;  // none: no paths entry at all
  bool invalidates;
};

class AIToolCleanupNotificationTest : public AIToolCleanupLifecycleTest,
                                      public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(AIToolCleanupNotificationTest, WeighsPathsAgainstThePreview) {
  scanToPreview();
  service->selectAllEligible();
  const NotificationCase& row = GetParam();
  if (row.paths) {
    std::vector<std::string> paths;
    for (const std::string& path : *row.paths) {
      // Table paths are relative to the fixture home unless they start with a slash, which keeps
      // the Root row as a plain slash.
      paths.push_back(path.starts_with("/") ? path : std::string(fixtureHome) + "/" + path);
    }
    announce(paths);
  } else {
    announceWithoutPaths();
  }
  EXPECT_EQ(service->requiresRescan(), row.invalidates);
  EXPECT_EQ(service->scanDate().has_value(), !row.invalidates);
  EXPECT_EQ(service->selectedIDs().empty(), row.invalidates);
  EXPECT_EQ(service->scanJourney().stages().empty(), row.invalidates);
  // Both groups remain even when the scan date, selection and journey stages are dropped.
  EXPECT_EQ(service->groups().size(), 2U);
}

// A change counts when it names a resource, lies inside one or contains one, compared by whole
// path components: a and a/b/x touch a/b, but a/bc does not. A message without paths cannot be
// ruled out, so it invalidates.
INSTANTIATE_TEST_SUITE_P(
    Table, AIToolCleanupNotificationTest,
    ::testing::Values(NotificationCase{"NoPathsEntry", std::nullopt, true},
                      NotificationCase{"ParentFolder", std::vector<std::string>{"a"}, true},
                      NotificationCase{"InsideResource", std::vector<std::string>{"a/b/x"}, true},
                      NotificationCase{"SameResource", std::vector<std::string>{"a/b"}, true},
                      NotificationCase{"SiblingSharingPrefix", std::vector<std::string>{"a/bc"},
                                       false},
                      NotificationCase{"Root", std::vector<std::string>{"/"}, true},
                      NotificationCase{"Unrelated", std::vector<std::string>{"elsewhere"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AIToolCleanupLifecycleTest, OwnPathsAreSwallowedOnceAndMixedOnesAreWeighed) {
  scanToPreview();
  service->selectAllEligible();
  // c/one.jsonl still moves, so the run announces both a/b and c/one.jsonl.
  world->failing = {resourceAt("c/one.json", 5).path};  // the conversation fails
  cleanSelection();
  // The run's own announcement names the conversation's moved file, which still stands for the
  // partly moved conversation: it changed nothing only because it was queued before the result.
  EXPECT_FALSE(service->requiresRescan());
  // Once the run is settled no path stays excused, so a later announcement is weighed like one
  // from elsewhere.
  EXPECT_TRUE(service->ownMutationPaths().empty());
  EXPECT_TRUE(service->cleanedIDs().contains("cache-b"));
  // Candidates that were cleaned are not consulted.
  announce({resourceAt("a/b", 0).path});
  EXPECT_FALSE(service->requiresRescan());
}

TEST_F(AIToolCleanupLifecycleTest, AFailedItemMovedByAnotherPageAfterTheRunInvalidates) {
  scanToPreview();
  service->selectAllEligible();
  // Both files fail, so the run announces just a/b and the conversation remains a live part of the
  // preview.
  world->failing = {resourceAt("c/one.jsonl", 10).path, resourceAt("c/one.json", 5).path};
  cleanSelection();
  ASSERT_FALSE(service->requiresRescan());
  announce({resourceAt("c/one.jsonl", 0).path});
  EXPECT_TRUE(service->requiresRescan());
  EXPECT_FALSE(service->scanDate().has_value());
}

TEST_F(AIToolCleanupLifecycleTest, AForeignChangeDuringTheRunInvalidatesWhenTheResultArrives) {
  scanToPreview();
  // Relies on the appData candidate coming first in the list.
  service->toggle(service->candidates()[0]);  // the cache only
  const std::vector<AICleanupCandidate> items = selectedItems();
  service->cleanSelected(items, service->generation());
  // The queue has not been drained, so the result cannot have been applied yet and the next
  // announcement falls within the run.
  ASSERT_EQ(service->phase(), Phase::cleaning);
  // Another page moves the conversation before the run's result is applied.
  CleanupResourceEvents::publish({resourceAt("c/one.jsonl", 0).path}, notifications);
  drainUntil([&] { return service->phase() == Phase::preview; });
  EXPECT_TRUE(service->requiresRescan());
  EXPECT_TRUE(service->ownMutationPaths().empty());
}

TEST_F(AIToolCleanupLifecycleTest, ChangesDuringTheRunWithoutPathsInvalidateAfterIt) {
  scanToPreview();
  service->toggle(service->candidates()[0]);
  service->cleanSelected(selectedItems(), service->generation());
  // With no paths it cannot be matched against the run's own files, so it counts against the
  // preview once the run ends.
  notifications.post(std::string(CleanupResourceEvents::didChange));
  drainUntil([&] { return service->phase() == Phase::preview; });
  EXPECT_TRUE(service->requiresRescan());
}

}  // namespace
}  // namespace corvane::testing

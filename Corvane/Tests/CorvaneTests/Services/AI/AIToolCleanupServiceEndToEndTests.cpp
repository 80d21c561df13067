// The AI tool cleanup service over a fixture home with the real inventories, the real executor
// and the home's freedesktop Trash; only the guard's process answers and open-file listing are
// scripted. A tool cache, an old conversation and a model with its blobs are scanned, selected,
// cleaned, and come back whole with an ordinary Trash client.
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/AICleanupSelection.hpp>
#include <CleanupKit/AITools/AIConversationInventory.hpp>
#include <CleanupKit/AITools/AIOllamaInventory.hpp>
#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>
#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupTestSupport/OllamaStoreFixture.hpp>
#include <CleanupTestSupport/TrashClient.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/Eventually.hpp>

#include "Services/AI/AIToolCleanupService.hpp"

namespace corvane::testing {
namespace {

using Phase = AIToolCleanupService::Phase;

// Answers idle for both probes, so programs running on the test machine cannot make a candidate
// look busy during the scan or the run.
AIToolCleanupGuard idleGuard() {
  return AIToolCleanupGuard([](AITool) { return AIToolCleanupActivity::idle; },
                            [](const std::string&) { return AIToolCleanupActivity::idle; });
}

// Sets the file's modification time to `seconds` after the epoch.
void age(const std::string& path, long seconds) {
  // The first entry is the access time and the second the modification time. A failed ASSERT here
  // returns from this helper alone, and the calling test goes on.
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class AIToolCleanupServiceEndToEndTests : public ::testing::Test {
 protected:
  // The service is built in the body because collaborators() takes the addresses of members that
  // must exist by then. context is initialised from store, which is declared before it.
  AIToolCleanupServiceEndToEndTests()
      : context(PlatformContext::forHome(store.home, store.root.makeFolder("system"))) {
    service = std::make_unique<AIToolCleanupService>(collaborators(), queue, notifications);
  }

  // Starts from the live wiring and replaces the process answers, the open-file listing, the tool
  // lookup, the clock and the executor's surroundings. Fields not assigned here, such as the
  // conversation and model scans, keep their live versions.
  AIToolCleanupService::Collaborators collaborators() {
    AIToolCleanupService::Collaborators live = AIToolCleanupService::live(store.home);
    live.scanSection = [this](const std::string& home, const std::vector<CliTool>& tools,
                              Clock::WallTime now, AIDataSection section,
                              const AIToolCleanupService::CancellationPoll& isCancelled) {
      return AIToolCleanupScanner::scan(home, tools, now, section, idleGuard(), isCancelled,
                                        context);
    };
    // Completes before returning, so the scan does not wait for a real tool lookup.
    live.refreshCLI = [](std::function<void()> completion) { completion(); };
    live.cliTools = [] { return std::vector<CliTool>(); };
    live.processState = [](AITool) { return AIToolCleanupActivity::idle; };
    // An engaged optional holding an empty set stands for a listing that found nothing open;
    // nullopt would stand for no listing at all.
    live.captureOpenFilePaths = [] {
      return std::optional<std::set<std::string>>(std::set<std::string>());
    };
    live.execute = [this](const std::vector<AICleanupCandidate>& items, const std::string& home,
                          const AIToolCleanupService::ProgressHandler& onProgress) {
      // The live execution for this context keeps the real file moves. The guard is scripted, and
      // the run shares the service's notification centre, so its announcement of moved paths
      // reaches the service under test.
      AIToolCleanupExecutor::Execution execution = AIToolCleanupExecutor::Execution::live(context);
      execution.cleanupGuard = idleGuard();
      execution.coordinator = &leases;
      execution.notificationCenter = &notifications;
      return AIToolCleanupExecutor::execute(items, home, onProgress, execution);
    };
    live.permits = &permits;
    live.clock = clock;
    return live;
  }

  // The test thread has to drain the queue itself, so each poll drains first and then tests the
  // condition.
  void drainUntil(const std::function<bool()>& condition) {
    ASSERT_TRUE(eventually([&] {
      queue.drain();
      return condition();
    }));
  }

  void scanToPreview() {
    service->startScan(false);
    drainUntil([&] { return service->phase() == Phase::preview; });
  }

  // Returns the first candidate of the kind, or null. The pointer leads into the service's list,
  // so copy the candidate before a run or a new scan.
  [[nodiscard]] const AICleanupCandidate* find(AIDataKind kind) const {
    for (const AICleanupCandidate& candidate : service->candidates()) {
      if (candidate.kind == kind) {
        return &candidate;
      }
    }
    return nullptr;
  }

  OllamaStore store;
  PlatformContext context;
  // Starts at the real time because freshly written files carry real timestamps. Nothing in this
  // suite advances it, so the preview cannot expire however long the file work takes.
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(std::chrono::system_clock::now());
  MainQueue queue{clock};
  NotificationCenter notifications;
  DiskScanCoordinator permits;
  ResourceMutationCoordinator leases;
  // Last, so its threads end before the collaborators they use go.
  std::unique_ptr<AIToolCleanupService> service;
};

TEST_F(AIToolCleanupServiceEndToEndTests, ACacheAConversationAndAModelGoToTheTrashAndComeBack) {
  const std::string cache = store.root.makeFolder("home/.cache/opencode");
  store.root.writeFile("home/.cache/opencode/models.json", std::string(256, 'c'));
  // Both file names carry this id, which joins two files from different days into one conversation
  // with two resources.
  const std::string session = "0190a3b2-7c4d-4e8f-9a0b-000000000001";
  const std::string first = store.root.writeFile(
      "home/.codex/sessions/2024/01/05/rollout-2024-01-05T10-00-00-" + session + ".jsonl", "a\n");
  const std::string second = store.root.writeFile(
      "home/.codex/sessions/2024/02/07/rollout-2024-02-07T09-00-00-" + session + ".jsonl", "b\n");
  // These are 2024-01-05 10:00 and 2024-02-07 09:00 UTC, the same moments as in the file names.
  age(first, 1'704'448'800);
  age(second, 1'707'296'400);
  // A manifest and two blobs give the model its three resources.
  const std::string manifest = store.model("llama", "latest", {{digest(1), 10}, {digest(2), 5000}});

  scanToPreview();
  ASSERT_FALSE(service->requiresRescan());
  const AICleanupCandidate* cached = find(AIDataKind::cache);
  const AICleanupCandidate* conversation = find(AIDataKind::conversation);
  const AICleanupCandidate* model = find(AIDataKind::model);
  ASSERT_NE(cached, nullptr);
  ASSERT_NE(conversation, nullptr);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(cached->resources.front().path, cache);
  EXPECT_EQ(conversation->resources.size(), 2U);
  EXPECT_EQ(model->resources.size(), 3U);
  // These are copies, since the pointers above may not outlast the run's changes to the list, and
  // the later checks need the state from before it.
  const std::vector<AICleanupCandidate> offered = {*cached, *conversation, *model};

  service->selectAllEligible();
  EXPECT_EQ(service->selectedIDs(),
            (std::set<std::string>{cached->id, conversation->id, model->id}));
  const std::vector<AICleanupCandidate> approved =
      AICleanupSelection::approved(service->selectedIDs(), service->visibleCandidates());
  ASSERT_TRUE(service->canClean());
  service->cleanSelected(approved, service->generation());
  // lastResult is tested too because the phase would also be preview if the run had been refused.
  drainUntil([&] { return service->phase() == Phase::preview && service->lastResult(); });

  const CleanupResult& result = *service->lastResult();
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.cleanedCount, 3);
  EXPECT_EQ(service->cleanedIDs(),
            (std::set<std::string>{offered[0].id, offered[1].id, offered[2].id}));
  EXPECT_TRUE(service->selectedIDs().empty());
  EXPECT_FALSE(service->requiresRescan()) << "the run's own announcement keeps the preview";
  std::vector<std::string> moved;
  for (const AICleanupCandidate& candidate : offered) {
    for (const AIResource& resource : candidate.resources) {
      moved.push_back(resource.path);
      EXPECT_FALSE(FileSystem::exists(resource.path)) << resource.path;
    }
  }
  // cleanedCount counts candidates while this counts paths: the conversation adds two and the
  // model three to those of the cache.
  EXPECT_EQ(result.trashedPaths.size(), moved.size());
  // In the freedesktop layout the info folder sits beside the folder of trashed files and holds
  // one .trashinfo per trashed item.
  const std::string info = std::filesystem::path(context.userTrashFolder()).parent_path() / "info";
  std::size_t infoFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(info)) {
    infoFiles += entry.path().extension() == ".trashinfo" ? 1 : 0;
  }
  EXPECT_EQ(infoFiles, moved.size());

  // Without a Trash client the test ends here, with the restore half unchecked.
  if (!hasTrashClient()) {
    return;
  }
  // Each run restores one item. Answering 0 picks the first entry listed, and the list shrinks by
  // one each time, so the index stays valid until all are back.
  for (std::size_t item = 0; item < moved.size(); ++item) {
    runTrashClient("trash-restore", store.home, context, "UTC", "0\n");
  }
  for (const std::string& path : moved) {
    EXPECT_TRUE(FileSystem::exists(path)) << path << " restored";
  }
  EXPECT_EQ(FileSystem::readFile(first).valueOr(std::string()), "a\n");
  EXPECT_FALSE(FileSystem::readFile(manifest).valueOr(std::string()).empty());

  // A new scan offers the same three again, whole, and the proofs accept them: the conversation
  // proof even the one captured before the run, its files being the same files.
  EXPECT_TRUE(AIConversationInventory::validateConversation(offered[1], store.home, {}));
  scanToPreview();
  for (const AICleanupCandidate& before : offered) {
    const auto& found = service->candidates();
    // Matching by id requires both scans to derive the same ids. Equal bytes and resource counts
    // then show that no part stayed behind in the Trash.
    const auto again = std::find_if(found.begin(), found.end(),
                                    [&](const AICleanupCandidate& c) { return c.id == before.id; });
    ASSERT_NE(again, found.end()) << before.id;
    EXPECT_TRUE(again->canSelect()) << before.id;
    EXPECT_EQ(again->bytes(), before.bytes()) << before.id;
    EXPECT_EQ(again->resources.size(), before.resources.size()) << before.id;
  }
  EXPECT_TRUE(AIConversationInventory::validateConversation(*find(AIDataKind::conversation),
                                                            store.home, {}));
  EXPECT_TRUE(AIOllamaInventory::validateModel(*find(AIDataKind::model), store.home, {}));
}

}  // namespace
}  // namespace corvane::testing

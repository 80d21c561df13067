/*
 * Runs the cleanup executor on real files in a fixture home and checks what it moves, restores and
 * reports. Candidates come from a scan or are made by hand. The executor takes a lease, proves a
 * candidate again between moves, and sends its files to the Trash. If the proof fails or the run
 * is cancelled midway, it tries to put the moved files back. Tests replace single steps of the
 * execution, such as the proof or the move, to disturb the files at an exact moment, then compare
 * the result, the notifications, the progress and the disk.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/AITools/AIConversationInventory.hpp>
#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>
#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupTestSupport/OllamaStoreFixture.hpp>
#include <CleanupTestSupport/TrashClient.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

using AIToolCleanupExecutor::Execution;
using testing::digest;
using ::testing::ElementsAre;
using testing::OllamaStore;

// A fixture home with a model store and the home's freedesktop Trash, real proofs, an injected
// guard whose answers the test sets and counts, and a lease table and notification centre of its
// own.
class AIToolCleanupExecutorRunTests : public ::testing::Test {
 protected:
  // Members are initialized in the order of their declaration: the context needs the store's home,
  // and the connection needs the notification center.
  AIToolCleanupExecutorRunTests()
      : context(PlatformContext::forHome(store.home, store.root.makeFolder("system"))),
        connection(center.addObserver(std::string(CleanupResourceEvents::didChange),
                                      [this](const Notification& notification) {
                                        posted.push_back(
                                            CleanupResourceEvents::paths(notification));
                                      })) {}

  // Starts from the live execution and swaps in the fixture's guard, lease table, center and stop
  // token. It holds pointers and references to the fixture, so it must not outlive the test.
  [[nodiscard]] Execution execution() {
    Execution execution = Execution::live(context);
    // A tool or path that the test has not listed counts as idle. Tool probes are counted, so a
    // test can show that none took place.
    execution.cleanupGuard = AIToolCleanupGuard(
        [this](AITool tool) {
          ++processProbes;
          return activities.contains(tool) ? activities.at(tool) : AIToolCleanupActivity::idle;
        },
        [this](const std::string& path) {
          return openFiles.contains(path) ? AIToolCleanupActivity::inUse
                                          : AIToolCleanupActivity::idle;
        });
    execution.coordinator = &coordinator;
    execution.notificationCenter = &center;
    execution.cancellation = cancellation.get_token();
    return execution;
  }

  CleanupResult run(const std::vector<AICleanupCandidate>& candidates) {
    return run(candidates, execution());
  }
  CleanupResult run(const std::vector<AICleanupCandidate>& candidates, const Execution& with) {
    // Progress values are appended, so they pile up over several runs in one test.
    return AIToolCleanupExecutor::execute(
        candidates, store.home, [this](double value) { progress.push_back(value); }, with);
  }

  // Scans anew on each call, so the proofs describe the store as it is at that moment. Call it
  // before disturbing the files.
  [[nodiscard]] std::vector<AICleanupCandidate> models() const { return store.scan().candidates; }

  [[nodiscard]] std::string trashFiles() const { return context.userTrashFolder(); }
  // In a freedesktop Trash the records lie in "info", beside the folder of trashed files. An empty
  // list shows that a restored file left no record behind.
  [[nodiscard]] std::vector<std::string> trashInfoFiles() const {
    std::vector<std::string> names;
    const std::string info = Path::deletingLastComponent(trashFiles()) + "/info";
    // Iterating over a missing folder would throw; before the first move there may be none.
    if (FileSystem::exists(info)) {
      for (const auto& entry : std::filesystem::directory_iterator(info)) {
        names.push_back(entry.path().filename());
      }
    }
    return names;
  }

  OllamaStore store;
  PlatformContext context;
  ResourceMutationCoordinator coordinator;
  NotificationCenter center;
  // One entry for each notification, holding the paths it names.
  std::vector<std::vector<std::string>> posted;
  // Declared after the center and the list its callback fills, so it is destroyed before both.
  Connection connection;
  std::vector<double> progress;
  std::map<AITool, AIToolCleanupActivity> activities;
  std::set<std::string> openFiles;
  int processProbes = 0;
  std::stop_source cancellation;
};

TEST_F(AIToolCleanupExecutorRunTests,
       AnUnchangedModelMovesWholeBlobsFirstAndComesBackWithATrashClient) {
  const std::string manifest = store.model("m", "latest", {{digest(1), 10}, {digest(2), 5000}});
  const std::string config = store.blobPath(digest(1));
  const std::string weights = store.blobPath(digest(2));
  const std::vector<AICleanupCandidate> candidates = models();
  ASSERT_EQ(candidates.size(), 1U);

  const CleanupResult result = run(candidates);
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.cleanedCount, 1);
  // The candidate lists its manifest first, but the run moves it last. Until then the manifest
  // still names the blobs, and validation accepts own blobs that have already gone.
  EXPECT_THAT(result.trashedPaths, ElementsAre(config, weights, manifest));
  EXPECT_EQ(result.succeededPaths, result.trashedPaths);
  EXPECT_TRUE(result.failedPaths.empty());
  // Bytes in the Trash still take up disk space, so they are counted as moved and not as freed.
  EXPECT_EQ(result.movedToTrashBytes, candidates[0].bytes());
  EXPECT_EQ(result.freedBytes, 0U);
  EXPECT_FALSE(FileSystem::exists(manifest));
  EXPECT_FALSE(FileSystem::exists(weights));
  EXPECT_EQ(processProbes, 0) << "a running model runtime does not hold back its own models";
  // The model's three files are announced in one notification.
  EXPECT_THAT(posted, ElementsAre(std::vector<std::string>{config, weights, manifest}));
  EXPECT_THAT(progress, ElementsAre(0.0, 1.0));
  EXPECT_EQ(coordinator.leaseCount(), 0U);

  if (testing::hasTrashClient()) {
    // The client asks which entry to restore, and "0" picks the first. A restored entry leaves the
    // list, so 0 is valid again for each of the three files.
    for (int item = 0; item < 3; ++item) {
      testing::runTrashClient("trash-restore", store.storeRoot(), context, "UTC", "0\n");
    }
    EXPECT_TRUE(FileSystem::exists(manifest));
    EXPECT_TRUE(FileSystem::exists(config));
    EXPECT_TRUE(FileSystem::exists(weights));
  }
}

TEST_F(AIToolCleanupExecutorRunTests, TwoModelsOfOneRunBothMoveAndTheirSharedBlobStays) {
  store.model("a", "latest", {{digest(1), 10}, {digest(9), 300}});
  store.model("b", "latest", {{digest(2), 10}, {digest(9), 300}});
  const CleanupResult result = run(models());
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.cleanedCount, 2);
  EXPECT_EQ(result.trashedPaths.size(), 4U);
  // The blob was shared when both models were scanned, so it is in neither candidate and stays,
  // although no manifest names it after the run.
  EXPECT_TRUE(FileSystem::exists(store.blobPath(digest(9))));
  // One value at the start and one after each model.
  EXPECT_THAT(progress, ElementsAre(0.0, 0.5, 1.0));
}

TEST_F(AIToolCleanupExecutorRunTests,
       AConversationWhoseSecondFileChangedIsPutBackWithoutATrashRecord) {
  const std::string session = "0190a3b2-7c4d-4e8f-9a0b-000000000001";
  // Both names carry the same session id, so the scan joins files from different days into one
  // candidate.
  const std::string first = store.root.writeFile(
      "home/.codex/sessions/2024/01/05/rollout-2024-01-05T10-00-00-" + session + ".jsonl", "a\n");
  const std::string second = store.root.writeFile(
      "home/.codex/sessions/2024/02/07/rollout-2024-02-07T09-00-00-" + session + ".jsonl", "b\n");
  const AICleanupInventory inventory =
      AIConversationInventory::scan(store.home, store.now, false, {});
  ASSERT_EQ(inventory.candidates.size(), 1U);
  ASSERT_EQ(inventory.candidates[0].resources.size(), 2U);

  Execution changing = execution();
  // Wraps the real proof. Once the first file is reported as moved, the second is changed just
  // before validation looks at it, so the change falls between the two moves.
  changing.conversationProof = [&](const AICleanupCandidate& candidate, const std::string& home,
                                   const std::set<std::string>& moved) {
    if (moved.contains(first)) {
      std::ofstream(second, std::ios::app) << "more\n";
    }
    return AIConversationInventory::validateConversation(candidate, home, moved);
  };
  const CleanupResult result = run(inventory.candidates, changing);
  EXPECT_THAT(result.errors, ElementsAre("changed:" + inventory.candidates[0].contextPath));
  // The second file is the one that failed; the first is back in place and counts as neither
  // failed nor trashed.
  EXPECT_THAT(result.failedPaths, ElementsAre(second));
  EXPECT_TRUE(result.trashedPaths.empty());
  EXPECT_EQ(result.cleanedCount, 0);
  EXPECT_EQ(result.movedToTrashBytes, 0U);
  EXPECT_TRUE(FileSystem::exists(first)) << "put back";
  EXPECT_TRUE(trashInfoFiles().empty());
  // The first file was gone for a moment, so observers are told about it even though it returned.
  EXPECT_THAT(posted, ElementsAre(std::vector<std::string>{first}));
}

TEST_F(AIToolCleanupExecutorRunTests, ConversationsMoveWhateverTheOtherStoresHold) {
  // Two sessions of two files in one store, and a linked ".kimi" the scan cannot enter.
  const std::string session = "0190a3b2-7c4d-4e8f-9a0b-00000000000";
  std::vector<std::string> files;
  // The prefix lacks its last digit, which the inner loop adds. Endings 1 and 2 occur on both
  // days, which makes two sessions of two files.
  for (const char* day : {"05", "06"}) {
    for (const char* last : {"1", "2"}) {
      files.push_back(store.root.writeFile("home/.codex/sessions/2024/01/" + std::string(day) +
                                               "/rollout-2024-" + session + last + ".jsonl",
                                           "a\n"));
    }
  }
  store.root.writeFile("real-kimi/sessions/ws/" + session + "3.jsonl", "k\n");
  store.root.makeLink("home/.kimi", store.root / "real-kimi");
  const AICleanupInventory inventory =
      AIConversationInventory::scan(store.home, store.now, false, {});
  ASSERT_EQ(inventory.candidates.size(), 2U);
  // The link is reported as an issue, but it does not hold back candidates from the other store.
  EXPECT_THAT(inventory.issues, ElementsAre("conversation_scan_inaccessible"));

  const CleanupResult result = run(inventory.candidates);
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.cleanedCount, 2);
  EXPECT_EQ(result.trashedPaths.size(), 4U);
  for (const std::string& file : files) {
    EXPECT_FALSE(FileSystem::exists(file)) << file;
  }
}

TEST_F(AIToolCleanupExecutorRunTests, AModelThatCannotBePutBackStaysInTheTrashAndIsReported) {
  const std::string manifest = store.model("m", "latest", {{digest(1), 10}, {digest(2), 20}});
  const std::string config = store.blobPath(digest(1));
  const std::string weights = store.blobPath(digest(2));
  Execution occupying = execution();
  std::string arrived;
  // Makes the real move, then puts a new file at the path just left. This breaks the proof for the
  // next step and also blocks the way back.
  occupying.recycle = [&](const AIResource& resource) {
    UninstallFileBoundary::Outcome<std::string> moved =
        UninstallFileBoundary::move(resource.boundary, std::nullopt, context);
    if (moved) {
      arrived = *moved;
      // The fixture takes paths relative to its root, so the root and the slash after it are cut
      // off.
      store.root.writeFile(resource.path.substr(store.root.path().size() + 1), "squatter");
    }
    return moved;
  };
  const CleanupResult result = run(models(), occupying);
  EXPECT_THAT(result.errors, ElementsAre("changed:" + manifest,
                                         "rollback_failed:" + config + " \u2192 " + arrived));
  // The manifest and the weights were never moved, while the config moved and could not return.
  EXPECT_THAT(result.failedPaths, ElementsAre(manifest, weights, config));
  // The config is listed as failed and as trashed, because it really is in the Trash. The error
  // gives both its old and its new place so that it can be found.
  EXPECT_THAT(result.trashedPaths, ElementsAre(config));
  EXPECT_EQ(result.succeededPaths, result.trashedPaths);
  // A model counts as cleaned when all of it has moved, not when a part of it stays in the Trash.
  EXPECT_EQ(result.cleanedCount, 0);
  EXPECT_TRUE(FileSystem::exists(arrived));
}

TEST_F(AIToolCleanupExecutorRunTests, NothingIsPutBackIntoAFolderSwappedMeanwhile) {
  const std::string manifest = store.model("m", "latest", {{digest(1), 10}, {digest(2), 20}});
  const std::string blobs = store.storeRoot() + "/blobs";
  Execution swapping = execution();
  std::string arrived;
  swapping.recycle = [&](const AIResource& resource) {
    UninstallFileBoundary::Outcome<std::string> moved =
        UninstallFileBoundary::move(resource.boundary, std::nullopt, context);
    if (moved) {
      arrived = *moved;
      // The old path is free again, but the folder there is now a different one with the same
      // name. The rollback must notice this and not go by the path alone.
      std::filesystem::rename(blobs, store.storeRoot() + "/blobs-old");
      std::filesystem::create_directory(blobs);
    }
    return moved;
  };
  const CleanupResult result = run(models(), swapping);
  ASSERT_EQ(result.errors.size(), 2U);
  EXPECT_EQ(result.errors[0], "changed:" + manifest);
  EXPECT_EQ(result.errors[1],
            "rollback_failed:" + store.blobPath(digest(1)) + " \u2192 " + arrived);
  EXPECT_TRUE(FileSystem::exists(arrived));
  EXPECT_FALSE(FileSystem::exists(store.blobPath(digest(1))));
}

TEST_F(AIToolCleanupExecutorRunTests, ARefusedLeaseOrNothingToLeaseMovesNothing) {
  const std::string manifest = store.model("m", "latest", {{digest(1), 10}});
  {
    // The lease lasts until the end of this block and covers the store root, so it overlaps the
    // model's paths.
    const auto held = coordinator.acquireScoped({store.storeRoot()});
    ASSERT_TRUE(held.has_value());
    const CleanupResult busy = run(models());
    // The refusal concerns the whole run, so the error names no path and no file is listed as
    // failed.
    EXPECT_THAT(busy.errors, ElementsAre("mutation_busy"));
    EXPECT_TRUE(busy.failedPaths.empty());
    EXPECT_TRUE(busy.trashedPaths.empty());
    EXPECT_TRUE(FileSystem::exists(manifest));
  }
  // Without resources there is no path to lease, and the run ends with the same error as a refused
  // lease.
  AICleanupCandidate empty = AICleanupCandidate::make(
      {.tool = AITool::cursor, .kind = AIDataKind::cache, .contextPath = store.home + "/x"});
  const CleanupResult nothing = run({empty, empty});
  EXPECT_THAT(nothing.errors, ElementsAre("mutation_busy"));
  // Neither run got as far as the starting value 0.0.
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(posted.empty());
}

TEST_F(AIToolCleanupExecutorRunTests, NoCandidatesAskForNoLeaseReportAndNotification) {
  // A lease on "/" would clash with whatever the run asked for, so a result without errors shows
  // that it asked for nothing.
  const auto everything = coordinator.acquireScoped({"/"});
  ASSERT_TRUE(everything.has_value());
  const CleanupResult result = run({});
  EXPECT_TRUE(result.errors.empty());
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(posted.empty());
}

TEST_F(AIToolCleanupExecutorRunTests, AResourceTwiceInOneRunIsMovedOnceThenRefusedAsInvalid) {
  const std::string manifest = store.model("m", "latest", {{digest(1), 10}});
  // Taken once, before the run, so both entries carry proofs from the intact store.
  const AICleanupCandidate model = models().front();
  const std::string leftover = store.root.makeFolder("home/.kimi");
  const AICleanupCandidate ready = AICleanupCandidate::make({
      .tool = AITool::kimi,
      .kind = AIDataKind::leftover,
      .resources = {AIResource::capture(leftover, 0).value()},
      .state = AICandidateState::ready,
  });
  // The leftover passes the selection check, so its refusal below comes from the executor's own
  // check of the kind.
  ASSERT_TRUE(ready.canSelect());
  const CleanupResult result = run({model, model, ready});
  // The repeated model is refused as overlapping what the run moved, not reported as changed on
  // disk.
  EXPECT_THAT(result.errors,
              ElementsAre("invalid_catalog:" + manifest, "unsupported_kind:" + leftover));
  EXPECT_EQ(result.cleanedCount, 1);
  EXPECT_TRUE(FileSystem::exists(leftover));
  // Refused candidates advance the progress too: three candidates give four values.
  EXPECT_THAT(progress, ElementsAre(0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0));
}

TEST_F(AIToolCleanupExecutorRunTests, NothingOverlapsWhatTheRunAlreadyMoved) {
  // Conversation candidates made by hand, each proven as it stands.
  const std::string data = "home/.codex/sessions/2024/01/05/";
  const std::string first = store.root.writeFile(data + "f/a.jsonl", "a\n");
  const std::string second = store.root.writeFile(data + "f/b.jsonl", "b\n");
  const std::string inFolder = store.root.writeFile(data + "g/c.jsonl", "c\n");
  const std::string sibling = store.root.writeFile(data + "g2/d.jsonl", "d\n");
  const std::string hardLink = store.root / (data + "e.jsonl");
  // A second name for the file of the first candidate: another path, but the same item on disk.
  ASSERT_EQ(::link(first.c_str(), hardLink.c_str()), 0);
  const std::string folder = Path::deletingLastComponent(first);
  const std::string other = Path::deletingLastComponent(inFolder);
  // No context path is set, so the expected errors name the resource path.
  const auto candidate = [&](const std::vector<std::string>& paths) {
    std::vector<AIResource> resources;
    for (const std::string& path : paths) {
      resources.push_back(AIResource::capture(path, 1).value());
    }
    return AICleanupCandidate::make({.tool = AITool::codex,
                                     .kind = AIDataKind::conversation,
                                     .resources = std::move(resources),
                                     .reason = "conversation_session"});
  };
  // The first two move a pair of files and the folder "g". The next four repeat a moved file,
  // contain one, lie inside "g", or are a hard link to a moved file. The seventh lists one file
  // twice and is refused whole, so the eighth can still move that file; "g2" merely starts like
  // "g" and is not inside it.
  const std::vector<AICleanupCandidate> candidates = {
      candidate({first, second}),    candidate({other}),    candidate({first}),
      candidate({folder}),           candidate({inFolder}), candidate({hardLink}),
      candidate({sibling, sibling}), candidate({sibling}),
  };
  Execution proven = execution();
  // The proof accepts everything, so the refusals can come from the overlap check alone.
  proven.conversationProof = [](const AICleanupCandidate&, const std::string&,
                                const std::set<std::string>&) { return true; };
  const CleanupResult result = run(candidates, proven);
  EXPECT_THAT(result.errors,
              ElementsAre("invalid_catalog:" + first, "invalid_catalog:" + folder,
                          "invalid_catalog:" + inFolder, "invalid_catalog:" + hardLink,
                          "invalid_catalog:" + sibling));
  EXPECT_EQ(result.cleanedCount, 3);
  // Three candidates are cleaned but four paths moved, since the first holds two files.
  EXPECT_THAT(result.trashedPaths, ElementsAre(first, second, other, sibling));
}

TEST_F(AIToolCleanupExecutorRunTests, AnOllamaOnlyModelIsNotHeldBackByTheServerButByOpenFiles) {
  const std::string manifest = store.model("m", "latest", {{digest(1), 10}});
  // The tool is set to busy on purpose: the run does not ask about it, as the probe count below
  // shows.
  activities[AITool::ollama] = AIToolCleanupActivity::inUse;
  // One open blob holds back the whole model, and the error names the model by its manifest.
  openFiles.insert(store.blobPath(digest(1)));
  const CleanupResult result = run(models());
  EXPECT_THAT(result.errors, ElementsAre("open_files:" + manifest));
  EXPECT_EQ(processProbes, 0);
  EXPECT_TRUE(FileSystem::exists(manifest));
  EXPECT_TRUE(FileSystem::exists(store.blobPath(digest(1))));
}

TEST_F(AIToolCleanupExecutorRunTests, CancellationBetweenResourcesPutsTheModelBackAndStopsTheRest) {
  const std::string manifest = store.model("a", "latest", {{digest(1), 10}, {digest(2), 20}});
  const std::string next = store.model("b", "latest", {{digest(3), 10}});
  Execution cancelling = execution();
  cancelling.recycle = [&](const AIResource& resource) {
    // The stop is requested before the first move, which still completes. The run notices it
    // before the next resource and then puts the first blob back.
    cancellation.request_stop();
    return UninstallFileBoundary::move(resource.boundary, std::nullopt, context);
  };
  const CleanupResult result = run(models(), cancelling);
  // The second model is never started, yet it is reported as well, so no candidate drops out of
  // the result silently.
  EXPECT_THAT(result.errors, ElementsAre("cancelled:" + manifest, "cancelled:" + next));
  EXPECT_TRUE(result.trashedPaths.empty());
  EXPECT_TRUE(FileSystem::exists(store.blobPath(digest(1))));
  EXPECT_TRUE(FileSystem::exists(store.blobPath(digest(2))));
  EXPECT_TRUE(trashInfoFiles().empty());
  // Names the one blob that left its place for a time; the others never moved.
  EXPECT_THAT(posted, ElementsAre(std::vector<std::string>{store.blobPath(digest(1))}));
  // The lease is given back after a cancelled run too, or later runs would be refused as busy.
  EXPECT_EQ(coordinator.leaseCount(), 0U);
}

}  // namespace
}  // namespace corvane

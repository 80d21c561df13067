// A junk cleanup from the first scan to the preview left afterwards, over a fixture home, system
// root and freedesktop Trash, with the real junk scanner and Trash executor: what the user gets
// back from the Trash, what is gone for good, what the result and the remaining preview say.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupKit/Junk/JunkScanFunction.hpp>
#include <CleanupTestSupport/QuietTrashExecutor.hpp>
#include <CleanupTestSupport/TrashClient.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/TrashInfoFile.hpp>
#include <TestSupport/Eventually.hpp>

#include "GuardTestSupport.hpp"
#include "JunkScannerFixture.hpp"
#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::present;
using ::testing::UnorderedElementsAre;

constexpr std::string_view zone = "UTC0";

class CleanupEndToEndTests : public ::testing::Test {
 protected:
  CleanupEndToEndTests() {
    // A per-user temporary folder inside the system's /tmp, as some machines have: the temporary
    // files step lists it as an entry of /tmp and lists its own entries too.
    machine.context.temporaryDirectory = machine.root.makeFolder("system/tmp/user-1000");
    observation = center.addObserver(std::string(CleanupResourceEvents::didChange),
                                     [this](const Notification& notification) {
                                       posted.push_back(CleanupResourceEvents::paths(notification));
                                     });
  }

  CleanupService& service() {
    if (!service_) {
      service_ = std::make_unique<CleanupService>(
          junkScanFunction(std::make_shared<JunkScanner>(environment())), machine.context, queue,
          center, std::make_unique<TrashExecutor>(executorConfiguration()));
    }
    return *service_;
  }

  // The fixture machine's scan, which sees the real processes.
  JunkScanner::Environment environment() {
    JunkScanner::Environment scan = machine.environment();
    scan.probeSettings.procRoot = "/proc";
    return scan;
  }

  // The quiet configuration whose occupancy hook lets a test act while the executor runs, before
  // the live occupancy check answers.
  TrashExecutor::Configuration executorConfiguration() {
    TrashExecutor::Configuration configuration =
        testing::quietTrashConfiguration(machine.context, leases, center);
    configuration.occupancyGuard = [this,
                                    live = configuration.occupancyGuard](const std::string& path) {
      if (duringMoves) {
        duringMoves(path);
      }
      return live(path);
    };
    return configuration;
  }

  bool pumpUntil(const std::function<bool()>& condition) {
    return testing::eventually([&] {
      queue.drain();
      return condition();
    });
  }

  bool scan() {
    bool finished = false;
    service().startScan({.force = true}, [&finished] { finished = true; });
    return pumpUntil([&finished] { return finished; }) && service().hasFreshPreview();
  }

  bool confirm() {
    service().confirmTrash();
    return pumpUntil([&] { return service().phase().as<CleanupPhase::Cleaning>() == nullptr; });
  }

  // The previewed item at `path`, or nothing.
  std::optional<CleanableItem> previewed(const std::string& path) {
    for (const CleanableItem& item : service().allItems()) {
      if (item.path == path) {
        return item;
      }
    }
    return std::nullopt;
  }

  std::string trashed(std::string_view name) const {
    return Path::appendingComponent(machine.trash(), name);
  }

  testing::JunkScannerFixture machine;
  MainQueue queue{machine.clock};
  NotificationCenter center;
  ResourceMutationCoordinator leases;
  std::vector<std::vector<std::string>> posted;
  Connection observation;
  std::function<void(const std::string&)> duringMoves;

 private:
  std::unique_ptr<CleanupService> service_;
};

TEST_F(CleanupEndToEndTests, ScanSelectLowRiskAndCleanToTheTrash) {
  using Fixture = testing::JunkScannerFixture;
  const std::string cache = Fixture::dataFolder(machine.home("Library/Caches/com.example.Viewer"));
  const std::string log = Fixture::dataFolder(machine.home("Library/Logs/Viewer"));
  const std::string perUser = machine.context.temporaryDirectory;
  const std::string session = Fixture::dataFolder(perUser + "/session");
  const std::string report = Fixture::dataFile(trashed("old report.txt"), 20000);
  ASSERT_TRUE(FileSystem::writeAtomically(
                  Path::deletingLastComponent(machine.trash()) + "/info/old report.txt.trashinfo",
                  TrashInfoFile::contents(
                      machine.home("Documents/old report.txt"), machine.clock->now(),
                      TrashDirectory{Path::deletingLastComponent(machine.trash()), std::nullopt}))
                  .hasValue());

  ASSERT_TRUE(scan());
  for (const std::string& path : {cache, log, perUser, session, report}) {
    ASSERT_TRUE(previewed(path).has_value()) << path;
  }
  service().selectLowRiskOnly();
  EXPECT_TRUE(service().isItemSelected(previewed(cache)->id));
  EXPECT_TRUE(service().isItemSelected(previewed(log)->id));
  // Temporary files of unknown names and items in the Trash are never picked in bulk; the user
  // adds them, the per-user folder and an item inside it alike.
  for (const std::string& path : {perUser, session, report}) {
    EXPECT_FALSE(service().isItemSelected(previewed(path)->id)) << path;
    service().setSelected(previewed(path)->id, true);
  }
  EXPECT_EQ(service().selectedCount(), 5);
  // The session lies inside the per-user folder, whose bytes already hold it.
  EXPECT_EQ(service().selectedBytes(), previewed(cache)->bytes + previewed(log)->bytes +
                                           previewed(perUser)->bytes + previewed(report)->bytes);

  // The log goes away after the confirmation's checks, while the executor moves the first item.
  duringMoves = [&](const std::string&) { std::filesystem::remove_all(log); };
  std::vector<CleanupPhase> phases;
  const Connection watcher = service().changed().connect([&](CleanupService::Property property) {
    if (property == CleanupService::Property::phase) {
      phases.push_back(service().phase());
    }
  });
  ASSERT_TRUE(confirm());
  // Cleaning from 0 with the executor's progress, then done.
  ASSERT_GE(phases.size(), 2u);
  EXPECT_EQ(phases.front(), CleanupPhase(CleanupPhase::Cleaning{0}));
  EXPECT_TRUE(std::all_of(phases.begin(), phases.end() - 1, [](const CleanupPhase& phase) {
    const auto* cleaning = phase.as<CleanupPhase::Cleaning>();
    return cleaning != nullptr && cleaning->progress >= 0 && cleaning->progress <= 1;
  }));
  ASSERT_NE(service().phase().as<CleanupPhase::Done>(), nullptr);

  // Moved: restorable with a Trash client. Already in the Trash: gone for good.
  EXPECT_FALSE(present(cache));
  EXPECT_FALSE(present(perUser));
  EXPECT_TRUE(present(trashed("user-1000/session/data.bin")));
  EXPECT_FALSE(present(report));
  EXPECT_FALSE(
      present(Path::deletingLastComponent(machine.trash()) + "/info/old report.txt.trashinfo"));
  if (testing::hasTrashClient()) {
    const std::string caches = machine.home("Library/Caches");
    EXPECT_NE(testing::runTrashClient("trash-list", caches, machine.context, zone).find(cache),
              std::string::npos);
    testing::runTrashClient("trash-restore", caches, machine.context, zone, "0\n");
    EXPECT_TRUE(present(cache + "/data.bin"));
  }

  const CleanupResult& result = *service().lastResult();
  EXPECT_THAT(result.trashedPaths, UnorderedElementsAre(cache, perUser, report));
  EXPECT_THAT(result.failedPaths, ElementsAre(log));
  EXPECT_EQ(result.cleanedCount, 3);
  EXPECT_EQ(result.errors.size(), 1u);
  EXPECT_GE(result.freedBytes, 20000u);
  EXPECT_GT(result.movedToTrashBytes, 0u);
  EXPECT_EQ(service().phase(),
            CleanupPhase(CleanupPhase::Done{result.freedBytes, 3, result.errors}));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_THAT(posted.front(), UnorderedElementsAre(cache, perUser, report));

  // Left: the item that failed, unselected; the item inside the moved folder went with it.
  std::vector<std::string> left;
  for (const CleanableItem& item : service().allItems()) {
    left.push_back(item.path);
    EXPECT_FALSE(item.isSelected) << item.path;
  }
  EXPECT_THAT(left, ElementsAre(log));
  EXPECT_EQ(service().selectedCount(), 0);

  service().reviewFailedItems();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
}

TEST_F(CleanupEndToEndTests, SelectAllAndCleanLeaveLiveTemporaryEntriesAlone) {
  using Fixture = testing::JunkScannerFixture;
  const std::string tmp = machine.system("/tmp");
  const std::string leftover = Fixture::dataFolder(tmp + "/old-build");
  const std::string compiling = Fixture::dataFolder(tmp + "/build-live");
  const std::string fresh = Fixture::dataFolder(tmp + "/fresh");
  machine.dateBack(fresh + "/data.bin", 2h);
  // A program at work in a folder the scan would otherwise offer, started after the scan.
  const std::string later = Fixture::dataFolder(tmp + "/resumed");
  std::optional<HelperProcess> compiler = holdOpen(compiling + "/data.bin");
  ASSERT_TRUE(compiler);
  ASSERT_TRUE(scan());

  EXPECT_TRUE(previewed(leftover));
  EXPECT_TRUE(previewed(later));
  EXPECT_FALSE(previewed(compiling)) << "held open";
  EXPECT_FALSE(previewed(fresh)) << "changed two hours ago";
  service().setAllSelected(true);
  for (const CleanableItem& item : service().allItems()) {
    EXPECT_NE(item.path, compiling);
    EXPECT_NE(item.path, fresh);
  }
  std::optional<HelperProcess> resumed = holdOpen(later + "/data.bin");
  ASSERT_TRUE(resumed);
  ASSERT_TRUE(confirm());

  EXPECT_FALSE(present(leftover));
  EXPECT_TRUE(present(compiling + "/data.bin"));
  EXPECT_TRUE(present(fresh + "/data.bin"));
  EXPECT_TRUE(present(later + "/data.bin")) << "held when the run came to it";
  EXPECT_THAT(service().lastResult()->failedPaths, ElementsAre(later));
}

TEST_F(CleanupEndToEndTests, AnExpiredPreviewIsRefused) {
  const std::string cache =
      testing::JunkScannerFixture::dataFolder(machine.home("Library/Caches/com.example.Viewer"));
  ASSERT_TRUE(scan());
  service().setSelected(previewed(cache)->id, true);
  machine.clock->advance(600s);
  service().confirmTrash();
  EXPECT_EQ(service().preparationFailure(), CleanupPreparationFailure::expiredPreview);
  EXPECT_TRUE(present(cache));
  queue.drain();
  EXPECT_TRUE(posted.empty());
}

TEST_F(CleanupEndToEndTests, AnAncestorTurnedIntoALinkStopsTheRunBeforeAnythingMoves) {
  using Fixture = testing::JunkScannerFixture;
  const std::string cache = Fixture::dataFolder(machine.home("Library/Caches/com.example.Viewer"));
  const std::string other = Fixture::dataFolder(machine.home("Library/Caches/com.example.Other"));
  ASSERT_TRUE(scan());
  service().setSelected(previewed(cache)->id, true);
  service().setSelected(previewed(other)->id, true);

  // The caches folder now leads into the user's projects, where a folder of the same name lives.
  const std::string decoy = Fixture::dataFolder(machine.home("Projects/com.example.Viewer"));
  const std::string caches = machine.home("Library/Caches");
  ASSERT_EQ(::rename(caches.c_str(), (caches + ".old").c_str()), 0);
  ASSERT_EQ(::symlink(machine.home("Projects").c_str(), caches.c_str()), 0);
  ASSERT_TRUE(confirm());

  EXPECT_EQ(service().preparationFailure(), CleanupPreparationFailure::changedTargets);
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  EXPECT_EQ(service().selectedCount(), 0);
  EXPECT_TRUE(present(decoy + "/data.bin"));
  EXPECT_TRUE(present(caches + ".old/com.example.Other/data.bin"));
  EXPECT_TRUE(std::filesystem::is_empty(machine.trash()));
  EXPECT_TRUE(posted.empty());
}

}  // namespace
}  // namespace corvane

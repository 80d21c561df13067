// A cleanup service over a fixture machine (home, system root, freedesktop Trash) with a real
// Trash executor whose in-use guards see nothing running, and a record of the resource-change
// notifications it posts.
#pragma once

#include <string>
#include <vector>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <CleanupKit/Execution/TrashExecutor.hpp>
#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupTestSupport/QuietTrashExecutor.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

#include "CleanupServiceTestSupport.hpp"
#include "PathGateFixture.hpp"

namespace corvane::testing {

class CleanupExecutionFixture : public CleanupServiceFixture {
 protected:
  CleanupExecutionFixture() {
    context = machine.context;
    context.clock = clock;
    executor =
        std::make_unique<TrashExecutor>(quietTrashConfiguration(context, coordinator, center));
    observation = center.addObserver(std::string(CleanupResourceEvents::didChange),
                                     [this](const Notification& notification) {
                                       posted.push_back(CleanupResourceEvents::paths(notification));
                                     });
  }

  [[nodiscard]] std::string home(std::string_view relative) const {
    return machine.homePath(relative);
  }
  [[nodiscard]] std::string trash(std::string_view name = {}) const {
    return name.empty() ? machine.trash() : Path::appendingComponent(machine.trash(), name);
  }

  // A scanned item for a folder under the home holding one file of `content`, made by the same
  // rules as the scanners' items.
  CleanableItem scanned(const std::string& id, const std::string& relative,
                        CleanupCategory category, std::uint64_t bytes,
                        const std::string& content = "data") {
    const std::string folder = home(relative);
    EXPECT_TRUE(FileSystem::createDirectories(folder, 0755).hasValue()) << folder;
    EXPECT_TRUE(FileSystem::writeAtomically(folder + "/content", content).hasValue()) << folder;
    return CleanableItem::make({.id = id,
                                .name = Path::lastComponent(folder),
                                .path = folder,
                                .bytes = bytes,
                                .category = category},
                               context);
  }

  // Confirms and waits until the run has left the cleaning phase.
  bool confirmAndWait() {
    service().confirmTrash();
    return pumpUntil([&] { return service().phase().as<CleanupPhase::Cleaning>() == nullptr; });
  }

  PathGateFixture machine{root};
  ResourceMutationCoordinator coordinator;
  std::vector<std::vector<std::string>> posted;
  Connection observation;
};

}  // namespace corvane::testing

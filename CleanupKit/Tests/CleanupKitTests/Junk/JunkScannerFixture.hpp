// A fixture machine for the junk scanner tests: a home folder, a system root and a temporary
// folder inside one temporary directory, a frozen clock, a scripted process view and recorded
// callbacks, so no scan reads the real machine.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Junk/JunkScanner.hpp>
#include <CleanupTestSupport/QuietScanEnvironment.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane::testing {

// What one scan reported.
struct ScanRecord {
  std::vector<CleanupCategoryGroup> result;
  std::vector<CleanupCategoryGroup> handed;
  std::vector<std::pair<double, std::string>> progress;

  [[nodiscard]] std::vector<std::string> tokens() const {
    std::vector<std::string> texts;
    for (const auto& [fraction, token] : progress) {
      texts.push_back(token);
    }
    return texts;
  }
  [[nodiscard]] const CleanupCategoryGroup* handedGroup(CleanupCategory category) const {
    for (const CleanupCategoryGroup& group : handed) {
      if (group.category == category) {
        return &group;
      }
    }
    return nullptr;
  }
  [[nodiscard]] const CleanableItem* item(CleanupCategory category, std::string_view path) const {
    const CleanupCategoryGroup* group = handedGroup(category);
    if (group == nullptr) {
      return nullptr;
    }
    for (const CleanableItem& entry : group->items) {
      if (entry.path == path) {
        return &entry;
      }
    }
    return nullptr;
  }
};

// The paths of the items `record` was handed in `category`, in byte order.
inline std::vector<std::string> sortedPaths(const ScanRecord& record, CleanupCategory category) {
  std::vector<std::string> found;
  if (const CleanupCategoryGroup* group = record.handedGroup(category)) {
    for (const CleanableItem& item : group->items) {
      found.push_back(item.path);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

inline std::vector<std::string> sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

class JunkScannerFixture {
 public:
  explicit JunkScannerFixture(TemporaryDirectory folder = TemporaryDirectory())
      : root(std::move(folder)),
        context(PlatformContext::forHome(root / "home", root / "system",
                                         root / "system/var/folders/T")),
        clock(std::make_shared<ManualClock>()) {
    // Two days after the real time, so the entries a test makes have long been quiet unless the
    // test dates them within the last day: the temporary files step offers nothing younger.
    clock->setNow(std::chrono::system_clock::now() + std::chrono::hours(48));
    context.clock = clock;
    root.makeFolder("home/Library/Caches");
    root.makeFolder("home/.local/share/Trash/files");
    root.makeFolder("home/.local/share/Trash/info");
    root.makeFolder("system/tmp");
    root.makeFolder("system/var/tmp");
    root.makeFolder("system/var/log");
    root.makeFolder("system/var/folders/T");
  }

  // The environment of a scan over this machine: no Homebrew, empty inventories, the scripted
  // process view.
  [[nodiscard]] JunkScanner::Environment environment() {
    JunkScanner::Environment environment;
    environment.context = context;
    environment.coordinator = &coordinator;
    // No process holds anything of this machine unless a test points here at the real /proc.
    environment.probeSettings.procRoot = root.makeFolder("proc");
    environment.captureProcessSnapshot = [this] {
      ++snapshotCaptures;
      return scriptedProcessSnapshot(runningApplications, commandLines, {"/usr/bin/bash"},
                                     sandboxedApplications);
    };
    withoutInventories(environment);
    return environment;
  }

  ScanRecord scan(JunkScanner& scanner, JunkScanProfile profile = JunkScanProfile::cleanupFull,
                  const std::set<CleanupCategory>& skipping = {},
                  const CancellationToken& cancellation = {}) {
    ScanRecord record;
    record.result = scanner.scan(
        profile, skipping,
        [&](const CleanupCategoryGroup& group) { record.handed.push_back(group); },
        [&](double fraction, const std::string& token) {
          record.progress.emplace_back(fraction, token);
        },
        cancellation);
    return record;
  }

  // A full scan of `category` alone.
  ScanRecord scanOnly(JunkScanner& scanner, CleanupCategory category) {
    return scan(scanner, JunkScanProfile::cleanupFull, allBut({category}));
  }

  // Every category but `only`.
  static std::set<CleanupCategory> allBut(std::set<CleanupCategory> only) {
    std::set<CleanupCategory> skipped;
    for (const CleanupCategory category : allCases<CleanupCategory>()) {
      if (!only.contains(category)) {
        skipped.insert(category);
      }
    }
    return skipped;
  }

  [[nodiscard]] std::string home(std::string_view relative = {}) const {
    return relative.empty() ? context.homeDirectory
                            : Path::appendingComponent(context.homeDirectory, relative);
  }
  [[nodiscard]] std::string system(std::string_view absolute) const {
    return context.systemPath(absolute);
  }
  [[nodiscard]] std::string trash() const { return context.userTrashFolder(); }

  // A file with `bytes` bytes of real content at `path`, its folders created.
  static std::string dataFile(const std::string& path, std::size_t bytes = 16384) {
    EXPECT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(path), 0755).hasValue());
    createFile(path, bytes);
    return path;
  }
  // A folder at `path` holding one data file of `bytes` bytes.
  static std::string dataFolder(const std::string& path, std::size_t bytes = 16384) {
    dataFile(path + "/data.bin", bytes);
    return path;
  }
  // Dates the entry at `path` (itself, not followed) `age` before the machine's clock: its
  // modification and access times (its status change time is the real time it was made).
  void dateBack(const std::string& path, std::chrono::seconds age) const {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
        (clock->now() - age).time_since_epoch());
    const timespec time{static_cast<time_t>(since.count() / 1'000'000'000),
                        static_cast<long>(since.count() % 1'000'000'000)};
    const std::array<timespec, 2> times = {time, time};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), AT_SYMLINK_NOFOLLOW), 0) << path;
  }

  TemporaryDirectory root;
  PlatformContext context;
  std::shared_ptr<ManualClock> clock;
  DiskScanCoordinator coordinator;
  std::vector<BrowserProcessIdentity> runningApplications;
  std::string commandLines = "/usr/bin/bash\n";
  std::set<SandboxedApp> sandboxedApplications;
  int snapshotCaptures = 0;
};

}  // namespace corvane::testing

// A disk map model over a scripted scan function, a manual main queue on a manual clock, its own
// scan permit and notification centre, and volume facts the test sets.
#pragma once

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>

#include "DiskMapSnapshotBuilder.hpp"
#include "Views/DiskMap/DiskMapModel.hpp"

namespace corvane::testing {

// Answers each root with the snapshot set for it (else a bare complete root). While `hold` is
// set a scan blocks until released or cancelled; a cancelled scan returns its answer with the
// root marked cancelled, as the scanner does.
class ScriptedDiskScan {
 public:
  struct Call {
    std::string root;
    DiskInteractiveScanOptions options;
    std::vector<DiskUsageSnapshot> seeds;
  };

  DiskUsageSnapshot run(std::string_view root, const DiskInteractiveScanOptions& options,
                        const std::vector<DiskUsageSnapshot>& seeds,
                        const DiskUsageProgressHandler& onProgress,
                        const DiskUsageScanner::CancellationPoll& isCancelled) {
    std::unique_lock lock(mutex_);
    calls_.push_back({std::string(root), options, seeds});
    progress_ = onProgress;
    ++running_;
    changed_.notify_all();
    while (hold_ && !isCancelled()) {
      changed_.wait_for(lock, std::chrono::milliseconds(1));
    }
    progress_ = {};
    --running_;
    DiskUsageSnapshot answer = answerFor(std::string(root));
    if (isCancelled()) {
      answer.nodes[answer.rootPath].issues.insert(DiskScanIssue::cancelled);
    }
    changed_.notify_all();
    return answer;
  }

  void set(DiskUsageSnapshot snapshot) {
    std::lock_guard lock(mutex_);
    answers_[snapshot.rootPath] = std::move(snapshot);
  }
  void hold(bool held) {
    std::lock_guard lock(mutex_);
    hold_ = held;
    changed_.notify_all();
  }
  // Waits until `count` scans have started and one is inside the scan; false after 5 s.
  bool waitForRunning(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5),
                             [&] { return calls_.size() >= count && running_ > 0; });
  }
  // Reports progress as the scanner's workers do; only while a scan runs.
  void report(DiskUsageProgress progress) {
    std::lock_guard lock(mutex_);
    ASSERT_TRUE(progress_);
    progress_(progress);
  }
  [[nodiscard]] int running() const {
    std::lock_guard lock(mutex_);
    return running_;
  }
  [[nodiscard]] std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  DiskUsageSnapshot answerFor(const std::string& root) const {
    const auto found = answers_.find(root);
    if (found != answers_.end()) {
      return found->second;
    }
    return DiskMapSnapshotBuilder(root, 1).take();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, DiskUsageSnapshot> answers_;
  std::vector<Call> calls_;
  DiskUsageProgressHandler progress_;
  bool hold_ = false;
  int running_ = 0;
};

struct DiskMapModelFixture {
  static constexpr const char* home = "/home/u";

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  NotificationCenter notifications;
  DiskScanCoordinator coordinator;
  ScriptedDiskScan scanner;
  std::optional<DiskVolumeSpaceOverview> volume;
  std::vector<std::string> overviewReads;
  // Walks the file system with the real scanner instead of the script.
  bool realScanner = false;
  DiskMapModel model{
      [this](std::string_view root, const DiskInteractiveScanOptions& options,
             const std::vector<DiskUsageSnapshot>& seeds,
             const DiskUsageProgressHandler& onProgress,
             const DiskUsageScanner::CancellationPoll& isCancelled) {
        if (realScanner) {
          return DiskUsageScanner::scanInteractive(root, options, seeds, onProgress, isCancelled);
        }
        return scanner.run(root, options, seeds, onProgress, isCancelled);
      },
      DiskMapEnvironment{
          .volumeOverview =
              [this](const std::string& path) {
                overviewReads.push_back(path);
                return volume;
              },
          .mountedLocalVolumes =
              [this] {
                return volume ? std::vector<DiskVolumeSpaceOverview>{*volume}
                              : std::vector<DiskVolumeSpaceOverview>{};
              },
          .operatingSystem = [] { return OperatingSystemRelease{.name = "Debian GNU/Linux"}; }},
      coordinator,
      notifications,
      queue,
      clock,
      PlatformContext::forHome(home)};

  // Drains the main queue until `done` holds; false after 5 s.
  bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      queue.drain();
      if (done()) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool waitForIdle() {
    return waitUntil([this] { return !model.isScanning() && !coordinator.isHeld(); });
  }
  // Starts a scan of `root` whose walk waits to be let go, once the main queue has taken its
  // start; false when the walk did not start.
  [[nodiscard]] bool startHeldScan(const std::string& root) {
    scanner.hold(true);
    model.scan(root, false);
    const bool running = scanner.waitForRunning(1);
    queue.drain();
    return running;
  }
  // Scans `root` with the scripted `snapshot` as its answer and waits for the result.
  void scanTo(DiskUsageSnapshot snapshot, bool force = false) {
    const std::string root = snapshot.rootPath;
    scanner.set(std::move(snapshot));
    model.scan(root, force);
    ASSERT_TRUE(waitForIdle());
  }
  // Whole milliseconds, so thresholds such as 0.85 s are met exactly.
  void advance(double seconds) {
    clock->advance(std::chrono::milliseconds(std::llround(seconds * 1000)));
  }
};

// A partial scan report whose root holds `bytes`.
inline DiskUsageProgress progressReport(const std::string& root, std::uint64_t bytes,
                                        std::int64_t entries) {
  DiskMapSnapshotBuilder partial(root, bytes);
  partial.node(root).issues.insert(DiskScanIssue::inProgress);
  return {.entries = entries, .currentPath = root, .snapshot = partial.take()};
}

}  // namespace corvane::testing

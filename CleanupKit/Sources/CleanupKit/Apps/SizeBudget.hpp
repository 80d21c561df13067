// The hard limit of time and visited nodes under which one application is sized, and the record
// of how complete that sizing was. One budget serves everything measured for one application
// (its bundle and its data folders), so a file reached twice is counted once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include <sys/stat.h>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

// The outside inputs of one sizing run.
struct SizeEnvironment {
  static constexpr std::int64_t defaultNodeLimit = 400'000;

  // The user's home folder, from which the per-user Library paths are built.
  std::string home;
  // The shared folder searched for game and data folders.
  std::string sharedRoot;
  // Requested node limit of a budget.
  std::int64_t nodeLimit = defaultNodeLimit;
  // The budget's clock: seconds on a monotonic clock.
  std::function<double()> now;

  // The context's home folder, its "/Users/Shared" and its monotonic clock.
  [[nodiscard]] static SizeEnvironment forContext(const PlatformContext& context);
};

// One file or folder on one file system.
struct SizeFileID {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const SizeFileID&, const SizeFileID&) = default;
  [[nodiscard]] static SizeFileID of(const struct stat& status);
};

struct SizeFileIDHash {
  std::size_t operator()(const SizeFileID& id) const noexcept;
};

// Why a folder could not be opened for sizing: a system error, or the budget refused the work.
struct SizeReadFailure {
  enum class Kind { system, stopped };
  Kind kind = Kind::system;
  int errorNumber = 0;  // for `system`

  [[nodiscard]] static SizeReadFailure system(int errorNumber) {
    return {Kind::system, errorNumber};
  }
  [[nodiscard]] static SizeReadFailure stopped() { return {Kind::stopped, 0}; }
  friend bool operator==(const SizeReadFailure&, const SizeReadFailure&) = default;
};

// Not shared between threads: one sizing run owns it and updates it in place. It runs until it
// stops, once, for good; `incomplete` and `hasMeasurement` only ever turn on.
class SizeBudget {
 public:
  static constexpr double maximumTimeLimit = 8.0;
  static constexpr std::int64_t maximumNodeLimit = 400'000;
  static constexpr std::uint64_t blockUnit = 512;
  // A block count this large or larger is taken as an overflow.
  static constexpr std::int64_t absurdBlockCount = std::int64_t{1} << 55;

  // Answers whether the caller has given up; an empty function never has.
  using CancellationCheck = std::function<bool()>;

  // The time limit is cut to 8 seconds; a limit that is not finite or not above 0 gives a budget
  // that runs out at its first check. The node limit is the environment's, kept in 0...400,000.
  SizeBudget(double timeLimit, SizeEnvironment environment);
  SizeBudget(const SizeBudget&) = delete;
  SizeBudget& operator=(const SizeBudget&) = delete;

  // May work go on? Consumes nothing. Cancellation, the deadline or the node limit stop the
  // budget (incomplete and stopped) and answer false; a stopped budget answers false.
  [[nodiscard]] bool canContinue(const CancellationCheck& isCancelled);
  // May one more node be visited? The same checks; counts the node when they pass.
  [[nodiscard]] bool consume(const CancellationCheck& isCancelled);
  // A folder that may legitimately be missing could not be opened: missing (ENOENT), not a
  // folder (ENOTDIR) or a link (ELOOP) is no failure; anything else, a stop included, leaves the
  // sizing incomplete.
  void noteOptionalRootFailure(const SizeReadFailure& error);
  // The countable bytes of one regular file: its blocks times 512, 0 when it was already
  // counted under this budget. A negative count gives 0 and an absurd one 2^64-1, both
  // incomplete.
  [[nodiscard]] std::uint64_t allocatedBytes(const struct stat& status);

  // What the flags say about the application: measured, partial or unavailable.
  [[nodiscard]] AppSizeState resultingState() const;

  [[nodiscard]] double deadline() const { return deadline_; }
  [[nodiscard]] std::int64_t nodeLimit() const { return nodeLimit_; }
  [[nodiscard]] std::int64_t nodes() const { return nodes_; }
  [[nodiscard]] bool incomplete() const { return incomplete_; }
  [[nodiscard]] bool stopped() const { return stopped_; }
  [[nodiscard]] bool hasMeasurement() const { return hasMeasurement_; }
  [[nodiscard]] double now() const { return now_(); }

  // For the walks that share this budget.
  void markIncomplete() { incomplete_ = true; }
  // Incomplete and stopped for good.
  void stop();
  void noteMeasurement() { hasMeasurement_ = true; }
  [[nodiscard]] bool hasVisitedDirectory(const SizeFileID& id) const;
  void insertVisitedDirectory(const SizeFileID& id);
  // True when the file was not counted before.
  [[nodiscard]] bool insertVisitedFile(const SizeFileID& id);

 private:
  [[nodiscard]] bool mustStop(const CancellationCheck& isCancelled) const;

  double deadline_ = 0;
  std::int64_t nodeLimit_ = 0;
  std::function<double()> now_;
  std::int64_t nodes_ = 0;
  bool incomplete_ = false;
  bool stopped_ = false;
  bool hasMeasurement_ = false;
  std::unordered_set<SizeFileID, SizeFileIDHash> visitedDirectories_;
  std::unordered_set<SizeFileID, SizeFileIDHash> visitedFiles_;
};

}  // namespace corvane

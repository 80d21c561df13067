/*
 * Limits one application's sizing by time and by visited nodes, and records how complete it was.
 * The constructor fixes the deadline and the node limit. After that, walks ask `canContinue` or
 * `consume` before each step, and the first refusal stops the budget for good. File sizes pass
 * through `allocatedBytes`, which counts a hard-linked file once by its device and inode.
 * `resultingState` turns the collected flags into the answer at the end.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include <CleanupKit/Apps/SizeBudget.hpp>
#include <PlatformKit/Hashing.hpp>

namespace corvane {
namespace {

// NaN, infinity, zero and negative requests all become 0, so an infinite limit ends at once rather
// than running for the maximum. A request of 30 becomes 8.
double effectiveTimeLimit(double requested) {
  return std::isfinite(requested) && requested > 0
             ? std::min(requested, SizeBudget::maximumTimeLimit)
             : 0.0;
}

std::function<double()> monotonicSeconds(std::shared_ptr<const Clock> clock) {
  if (!clock) {
    clock = std::make_shared<SystemClock>();
  }
  return [clock = std::move(clock)] {
    return std::chrono::duration<double>(clock->monotonicNow()).count();
  };
}

}  // namespace

SizeEnvironment SizeEnvironment::forContext(const PlatformContext& context) {
  SizeEnvironment environment;
  environment.home = context.homeDirectory;
  environment.sharedRoot = context.systemPath("/Users/Shared");
  environment.now = monotonicSeconds(context.clock);
  return environment;
}

SizeFileID SizeFileID::of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::size_t SizeFileIDHash::operator()(const SizeFileID& id) const noexcept {
  std::size_t seed = 0;
  hashCombine(seed, id.device);
  hashCombine(seed, id.inode);
  return seed;
}

SizeBudget::SizeBudget(double timeLimit, SizeEnvironment environment)
    : nodeLimit_(std::clamp<std::int64_t>(environment.nodeLimit, 0, maximumNodeLimit)),
      now_(environment.now ? std::move(environment.now) : monotonicSeconds(nullptr)) {
  // Set in the body because it reads `now_`, which is declared after `deadline_` and so is
  // initialised later.
  deadline_ = now_() + effectiveTimeLimit(timeLimit);
}

bool SizeBudget::mustStop(const CancellationCheck& isCancelled) const {
  // With a node limit of 3, three calls of `consume` pass and the fourth finds `nodes_` at 3 and
  // stops. The deadline test includes equality, so a limit of 0 stops at the first check even if
  // the clock has not moved.
  return (isCancelled && isCancelled()) || now_() >= deadline_ || nodes_ >= nodeLimit_;
}

bool SizeBudget::canContinue(const CancellationCheck& isCancelled) {
  if (stopped_) {
    return false;
  }
  if (mustStop(isCancelled)) {
    stop();
    return false;
  }
  return true;
}

bool SizeBudget::consume(const CancellationCheck& isCancelled) {
  if (!canContinue(isCancelled)) {
    return false;
  }
  ++nodes_;
  return true;
}

void SizeBudget::stop() {
  incomplete_ = true;
  stopped_ = true;
}

void SizeBudget::noteOptionalRootFailure(const SizeReadFailure& error) {
  // A `stopped` failure is not of kind `system`, so it falls through to incomplete whatever its
  // error number.
  const bool legitimatelyAbsent =
      error.kind == SizeReadFailure::Kind::system &&
      (error.errorNumber == ENOENT || error.errorNumber == ENOTDIR || error.errorNumber == ELOOP);
  if (!legitimatelyAbsent) {
    incomplete_ = true;
  }
}

std::uint64_t SizeBudget::allocatedBytes(const struct stat& status) {
  // Noted before the duplicate check: a file already counted adds 0 bytes but is still something
  // that was measured.
  hasMeasurement_ = true;
  if (!insertVisitedFile(SizeFileID::of(status))) {
    return 0;
  }
  const std::int64_t blocks = status.st_blocks;
  if (blocks < 0) {
    incomplete_ = true;
    return 0;
  }
  // 2^55 blocks of 512 bytes are 2^64, one more than 64 bits hold. The largest count let through,
  // 2^55 - 1, gives 2^64 - 512, so the product below cannot wrap.
  if (blocks >= absurdBlockCount) {
    incomplete_ = true;
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(blocks) * blockUnit;
}

AppSizeState SizeBudget::resultingState() const {
  if (!incomplete_) {
    return AppSizeState::measured;
  }
  return hasMeasurement_ ? AppSizeState::partial : AppSizeState::unavailable;
}

bool SizeBudget::hasVisitedDirectory(const SizeFileID& id) const {
  return visitedDirectories_.contains(id);
}

void SizeBudget::insertVisitedDirectory(const SizeFileID& id) {
  visitedDirectories_.insert(id);
}

bool SizeBudget::insertVisitedFile(const SizeFileID& id) {
  return visitedFiles_.insert(id).second;
}

}  // namespace corvane

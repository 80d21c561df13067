/*
 * Measures processor use as the difference between two snapshots of accumulated process times.
 * read() takes a snapshot, measuredPair finds it a partner, either the one kept from the previous
 * read or a second one taken after a short wait, and candidates turns the pair into rows for the
 * base class to publish. The kept snapshot belongs to the queue, while the waiter is shared with
 * cancelling callers under cancelLock_.
 */
#include <MonitorKit/Processes/CPUProcessSampler.hpp>
#include <MonitorKit/Processes/Detail/TopProcessRows.hpp>

namespace corvane {
namespace {

// The longest gap over which a previous snapshot still serves as the baseline.
constexpr std::uint64_t maximumBaselineAge = 60'000'000'000;

}  // namespace

CPUProcessSampler::CPUProcessSampler(int limit, int interval, Callback callback,
                                     SamplerEnvironment environment,
                                     std::shared_ptr<const ProcessInspector> inspector,
                                     Clock::Duration coldStartWait)
    : TopProcessSampler(limit, interval, std::string(queueLabel), std::move(callback),
                        std::move(environment), std::move(inspector)),
      coldStartWait_(coldStartWait) {}

bool CPUProcessSampler::isWaitingForSecondSnapshot() const {
  std::lock_guard lock(cancelLock_);
  return coldStartWaiter_ != nullptr;
}

// Dropping the old snapshot keeps a new run from measuring across the time it was stopped.
void CPUProcessSampler::samplingDidStart() {
  previousSnapshot_.reset();
}

void CPUProcessSampler::cancelCurrentRead() {
  std::shared_ptr<Waiter> waiter;
  {
    // Copying the shared pointer under the lock keeps the semaphore alive for the release, even if
    // the read clears the member meanwhile.
    std::lock_guard lock(cancelLock_);
    waiter = coldStartWaiter_;
  }
  if (waiter) {
    waiter->release();
  }
}

void CPUProcessSampler::clearColdStartWaiter(const std::shared_ptr<Waiter>& waiter) {
  std::lock_guard lock(cancelLock_);
  // Clears only the waiter this read installed, never one that has since replaced it.
  if (coldStartWaiter_ == waiter) {
    coldStartWaiter_.reset();
  }
}

std::optional<CPUProcessSampler::Snapshot> CPUProcessSampler::captureSnapshot() const {
  const std::vector<std::int32_t> pids = inspector().listAllPIDs();
  if (pids.empty()) {
    return std::nullopt;
  }
  Snapshot snapshot;
  snapshot.ticks = static_cast<std::uint64_t>(clock().monotonicNow().count());
  for (const std::int32_t pid : pids) {
    // Checked before each process, so a cancelled read need not finish the walk.
    if (!shouldContinueCurrentRead()) {
      return std::nullopt;
    }
    auto measured = TopProcessRows::measureRecord<std::uint64_t>(
        inspector(), pid,
        [this](const ProcessStat& stat) { return inspector().processorTime(stat); });
    if (measured) {
      snapshot.byProcess.insert_or_assign(
          measured->key, Entry{measured->usage, std::move(measured->fallbackName)});
    }
  }
  return snapshot;
}

std::optional<std::pair<CPUProcessSampler::Snapshot, CPUProcessSampler::Snapshot>>
CPUProcessSampler::measuredPair(Snapshot first) {
  // With a kept snapshot at 10 s, a new one at 40 s is paired with it; one at 71 s exceeds the 60
  // s limit and starts cold. Testing the order first keeps the unsigned subtraction from wrapping.
  if (previousSnapshot_ && previousSnapshot_->ticks < first.ticks &&
      first.ticks - previousSnapshot_->ticks <= maximumBaselineAge) {
    return std::pair(std::move(*previousSnapshot_), std::move(first));
  }
  // Starting at zero makes the acquire block until a cancel releases it or the wait runs out. Its
  // result is ignored because shouldContinueCurrentRead decides what follows.
  const auto waiter = std::make_shared<Waiter>(0);
  {
    std::lock_guard lock(cancelLock_);
    coldStartWaiter_ = waiter;
  }
  (void)waiter->try_acquire_for(coldStartWait_);
  clearColdStartWaiter(waiter);
  if (!shouldContinueCurrentRead()) {
    return std::nullopt;
  }
  std::optional<Snapshot> second = captureSnapshot();
  if (second && first.ticks < second->ticks) {
    return std::pair(std::move(first), std::move(*second));
  }
  // No usable second snapshot: the first is kept as a possible baseline for the next read.
  previousSnapshot_ = std::move(first);
  publish(std::nullopt);
  return std::nullopt;
}

std::vector<TopProcessCandidate> CPUProcessSampler::candidates(const Snapshot& baseline,
                                                               const Snapshot& current) {
  const double elapsed = static_cast<double>(current.ticks - baseline.ticks);
  std::vector<TopProcessCandidate> rows;
  for (const auto& [key, entry] : current.byProcess) {
    const auto before = baseline.byProcess.find(key);
    // A process that is new, or whose time went backwards, has no valid difference; the unsigned
    // subtraction below would wrap.
    if (before == baseline.byProcess.end() || entry.time < before->second.time) {
      continue;
    }
    // A gain of 60 ms over 120 ms gives 50; two processors kept fully busy give 200.
    double usage = static_cast<double>(entry.time - before->second.time) / elapsed * 100;
    if (!(usage >= 0)) {
      usage = 0;
    }
    rows.push_back({key, entry.fallbackName, usage});
  }
  return rows;
}

void CPUProcessSampler::read() {
  const std::optional<int> limit = beginRead();
  if (!limit) {
    return;
  }
  std::optional<Snapshot> first = captureSnapshot();
  if (!first) {
    publish(std::nullopt);
    return;
  }
  if (!shouldContinueCurrentRead()) {
    return;
  }
  std::optional<std::pair<Snapshot, Snapshot>> pair = measuredPair(std::move(*first));
  if (!pair) {
    return;
  }
  auto& [baseline, current] = *pair;
  if (current.ticks <= baseline.ticks) {
    previousSnapshot_ = std::move(current);
    publish(std::vector<TopProcess>{});
    return;
  }
  std::vector<TopProcessCandidate> rows = candidates(baseline, current);
  // Moved only after candidates has read it. The rows hold their own copies of keys and names.
  previousSnapshot_ = std::move(current);
  publishRows(std::move(rows), *limit);
}

}  // namespace corvane

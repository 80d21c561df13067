/*
 * Turns the text of three kernel files into one memory reading per call of `read`. `setup` stores
 * the physical size that later reads need; without it `read` publishes an empty result.
 * `samplingDidStart` replaces the swap tracker, so a rate never spans two runs. `reading` does the
 * arithmetic without sampler state, and `read` then adds what depends on the sampler: the swap
 * rate and the freshness limit.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <unistd.h>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Memory/RAMUsageSampler.hpp>

namespace corvane {
namespace {

double machinePageSize() {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<double>(size) : 4096.0;
}

// An absent figure counts as 0, so callers that must tell absent from zero test the optional
// first, as `swapUsage` and `reading` do.
double bytes(std::optional<std::uint64_t> figure) {
  return static_cast<double>(figure.value_or(0));
}

// Holds counters at the signed 64-bit maximum, since the cast alone would turn larger ones
// negative.
std::int64_t pageCount(std::optional<std::uint64_t> counter) {
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(std::min(counter.value_or(0), largest));
}

SwapUsage swapUsage(const MemInfo& memory) {
  // Free above total would make the used figure negative, so it counts as unreadable. Zero total
  // with zero free passes and gives available swap.
  if (!memory.swapTotal || !memory.swapFree || *memory.swapFree > *memory.swapTotal) {
    return SwapUsage{};
  }
  const double total = bytes(memory.swapTotal);
  const double free = bytes(memory.swapFree);
  return SwapUsage{.isAvailable = true, .total = total, .used = total - free, .free = free};
}

}  // namespace

RAMUsageSampler::RAMUsageSampler(int interval, std::string queueLabel, Callback callback,
                                 SamplerEnvironment environment, SystemRoots roots,
                                 std::size_t pageSize)
    : Sampler(interval, std::move(queueLabel), std::move(callback), std::move(environment)),
      roots_(std::move(roots)),
      pageSize_(pageSize > 0 ? static_cast<double>(pageSize) : machinePageSize()) {}

std::optional<RAMUsage> RAMUsageSampler::reading(const MemInfo& memory, const VmStat& counters,
                                                 const std::optional<MemoryPressureStall>& stall,
                                                 double totalSize, Clock::WallTime sampledAt) {
  // The negated comparison also rejects NaN, which `totalSize <= 0` would let through.
  if (!(totalSize > 0) || !memory.active || !memory.inactive || !memory.activeFile ||
      !memory.inactiveFile) {
    return std::nullopt;
  }
  RAMUsage usage;
  usage.sampledAt = sampledAt;
  usage.total = totalSize;
  usage.active = bytes(memory.active);
  usage.inactive = bytes(memory.inactive);
  usage.wired = bytes(memory.unevictable) + bytes(memory.sUnreclaim) + bytes(memory.kernelStack) +
                bytes(memory.pageTables);
  usage.compressed = bytes(memory.zswap);
  const double external = bytes(memory.activeFile) + bytes(memory.inactiveFile);
  // File-backed pages are counted in active and inactive, so they come out again. With active 4,
  // inactive 3, wired 2, compressed 1 and external 3 GB, used is 7 and app is 4.
  usage.used = usage.active + usage.inactive + usage.wired + usage.compressed - external;
  usage.free = usage.total - usage.used;
  usage.app = usage.used - usage.wired - usage.compressed;
  usage.cache = external;
  usage.swap = swapUsage(memory);
  usage.pressure = MemoryPressureInfo::forLevel(
      memoryPressureLevel(stall, memory.memAvailable, memory.memTotal));
  usage.swapins = pageCount(counters.pagesSwappedIn);
  usage.swapouts = pageCount(counters.pagesSwappedOut);
  return usage;
}

void RAMUsageSampler::setup() {
  if (const auto text = KernelFiles::text(roots_.procPath("meminfo"))) {
    totalSize_ = bytes(parseMemInfo(*text).memTotal);
  }
}

void RAMUsageSampler::samplingDidStart() {
  swapRates_ = CounterRateTracker<int>();
}

void RAMUsageSampler::read() {
  const std::optional<std::string> memoryText = KernelFiles::text(roots_.procPath("meminfo"));
  if (!memoryText || !(totalSize_ > 0)) {
    publish(std::nullopt);
    return;
  }
  const std::optional<std::string> countersText = KernelFiles::text(roots_.procPath("vmstat"));
  const std::optional<std::string> stallText =
      KernelFiles::text(roots_.procPath("pressure/memory"));
  const VmStat counters = countersText ? parseVmStat(*countersText) : VmStat{};
  std::optional<RAMUsage> usage = reading(
      parseMemInfo(*memoryText), counters,
      stallText ? parseMemoryPressureStall(*stallText) : std::nullopt, totalSize_, clock().now());
  if (!usage) {
    publish(std::nullopt);
    return;
  }
  // A rate needs both counters; if one is missing the rate stays absent instead of showing a false
  // zero.
  if (counters.pagesSwappedIn && counters.pagesSwappedOut) {
    // Monotonic time keeps a change of the wall clock from distorting the elapsed time behind the
    // rate.
    const double uptime = std::chrono::duration<double>(clock().monotonicNow()).count();
    if (const std::optional<IORate> pages =
            swapRates_.rate(swapKey, *counters.pagesSwappedIn, *counters.pagesSwappedOut, uptime)) {
      // The tracker counts pages: 10 pages per second at 4096 bytes become 40960 bytes per second.
      usage->swapRate = IORate{pages->read * pageSize_, pages->write * pageSize_};
    }
  }
  usage->freshnessLimit = freshnessLimit(interval());
  publish(std::move(usage));
}

}  // namespace corvane

/*
 * Scores a monitor snapshot, with an optional cleanup scan, by collecting point deductions and
 * subtracting them from 100. evaluateLive() decides whether the report's scan counts and hands it
 * to evaluate(), which runs the disk, memory, CPU and cleanup rules over one shared list and then
 * sums it by domain. A domain that was not measured gets no score, and the total needs all three
 * domains.
 */
#include "Diagnostic/DiagnosticScore.hpp"

#include <algorithm>
#include <limits>
#include <unistd.h>

#include <MonitorKit/Disks/DiskVolumeChoice.hpp>
#include <PlatformKit/Text.hpp>

#include "Diagnostic/HealthThresholds.hpp"

namespace corvane {
namespace {

using Domain = DiagnosticScoreDeduction::Domain;

constexpr std::int64_t fullScore = 100;

// The sort is stable, so deductions of equal points keep the order in which evaluate() made them.
void sortLargestFirst(std::vector<DiagnosticScoreDeduction>& deductions) {
  std::stable_sort(deductions.begin(), deductions.end(),
                   [](const DiagnosticScoreDeduction& left, const DiagnosticScoreDeduction& right) {
                     return left.points > right.points;
                   });
}

// Narrower than the finding rules' test on purpose: only system applications and this process
// are left out, and the bundle location is never read.
bool isUserAppProcess(std::int64_t pid, const RunningApplications& applications) {
  // Checked before the cast to 32 bits, which would otherwise turn an outlying value into another
  // process's number: 4294967297 would become 1.
  if (pid < std::numeric_limits<std::int32_t>::min() ||
      pid > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  const std::optional<RunningApplication> application =
      applications.application(static_cast<std::int32_t>(pid));
  if (!application) {
    return false;
  }
  // The prefix is compared in lower case. An application without a bundle identifier passes this
  // test and counts as the user's.
  if (application->bundleIdentifier &&
      Text::lowercased(*application->bundleIdentifier).starts_with("com.apple.")) {
    return false;
  }
  return pid != ::getpid();
}

std::optional<DiskVolume> freshSystemVolume(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  if (!snapshot.systemDiskIsFresh(now)) {
    return std::nullopt;
  }
  std::vector<DiskVolume> list = DiskVolumes::physical(snapshot.disks);
  // The full list is used only when the filter leaves nothing; a filtered list that merely lacks
  // the system volume yields no volume.
  if (list.empty()) {
    list = snapshot.disks;
  }
  const auto system = std::find_if(list.begin(), list.end(), HealthThresholds::isSystemVolume);
  return system == list.end() ? std::nullopt : std::optional(*system);
}

class Deductions {
 public:
  std::vector<DiagnosticScoreDeduction> made;

  void add(Domain domain, std::int64_t points, std::string reasonKey) {
    made.push_back({domain, points, std::move(reasonKey)});
  }
  [[nodiscard]] std::int64_t pointsOf(Domain domain) const {
    std::int64_t sum = 0;
    for (const DiagnosticScoreDeduction& deduction : made) {
      sum += deduction.domain == domain ? deduction.points : 0;
    }
    return sum;
  }
};

// A total of zero, or free space above the total, gives the fraction 0, so only the free-bytes
// test can still deduct. That test takes the full 35 points however small the used fraction is.
void deductDisk(const DiskVolume& system, Deductions& deductions) {
  const double fraction = system.total > 0 && system.free <= system.total
                              ? (system.total - system.free) / system.total
                              : 0;
  if (fraction >= HealthThresholds::criticalUsedFraction ||
      system.free < HealthThresholds::criticalFreeBytes) {
    deductions.add(Domain::space, 35, "disk_high");
  } else if (fraction >= 0.85) {
    deductions.add(Domain::space, 18, "disk_warn");
  }
}

void deductCleanup(const DiagnosticScoreCleanupInput& cleanup, Deductions& deductions) {
  // The scan's junk total holds the Trash, which is deducted on its own below.
  const std::uint64_t junk = cleanup.junkBytes - std::min(cleanup.junkBytes, cleanup.trashBytes);
  // With 6 GB of junk that includes 1.5 GB of Trash, 4.5 GB remain: 4 points for junk and 6 for
  // the Trash. The std::min above keeps the unsigned difference from wrapping when the Trash
  // exceeds the junk total.
  if (junk >= 5'000'000'000) {
    deductions.add(Domain::space, 8, "junk_high");
  } else if (junk >= 1'000'000'000) {
    deductions.add(Domain::space, 4, "junk_warn");
  }
  if (cleanup.trashBytes >= 1'000'000'000) {
    deductions.add(Domain::space, 6, "trash_high");
  } else if (cleanup.trashBytes >= 200'000'000) {
    deductions.add(Domain::space, 3, "trash_warn");
  }
}

}  // namespace

// The points are part of the id, so a reason that moves to another weight gets a new one; a disk
// warning ends in "-disk_warn-18".
std::string DiagnosticScoreDeduction::id() const {
  return std::string(rawValue(domain)) + "-" + reasonKey + "-" + std::to_string(points);
}

// Sorts a copy and takes at most two keys. From disk_high 35, ram_warn 12 and cpu_high 12, in that
// order, it returns disk_high and ram_warn.
std::vector<std::string> DiagnosticScoreBreakdown::topReasonKeys() const {
  std::vector<DiagnosticScoreDeduction> sorted = deductions;
  sortLargestFirst(sorted);
  std::vector<std::string> keys;
  for (std::size_t index = 0; index < std::min<std::size_t>(sorted.size(), 2); ++index) {
    keys.push_back(sorted[index].reasonKey);
  }
  return keys;
}

namespace DiagnosticScore {

DiagnosticScoreBreakdown evaluate(const MonitorSnapshot& snapshot,
                                  const std::optional<DiagnosticScoreCleanupInput>& cleanup,
                                  Clock::WallTime now, const DiagnosticEnvironment& environment) {
  Deductions deductions;
  const std::optional<DiskVolume> system = freshSystemVolume(snapshot, now);
  if (system) {
    deductDisk(*system, deductions);
  }
  const bool ramFresh = snapshot.ramIsFresh(now) && snapshot.ram;
  // Stricter than the two rules below: without known pressure and available swap there is no
  // memory score, yet a pressure warning is still listed as a deduction.
  const bool memoryMeasured = ramFresh && snapshot.ram->pressure.value != MemoryPressure::unknown &&
                              snapshot.ram->swap.isAvailable;
  if (ramFresh && snapshot.ram->pressure.value == MemoryPressure::warning) {
    deductions.add(Domain::memory, 12, "ram_warn");
  } else if (ramFresh && snapshot.ram->pressure.value == MemoryPressure::critical) {
    deductions.add(Domain::memory, 25, "ram_critical");
  }
  const bool cpuFresh = snapshot.cpuIsFresh(now);
  if (cpuFresh && snapshot.cpu) {
    if (snapshot.cpu->totalUsage >= 0.85) {
      deductions.add(Domain::load, 12, "cpu_high");
    } else if (snapshot.cpu->totalUsage >= 0.65) {
      deductions.add(Domain::load, 6, "cpu_warn");
    }
  }
  if (cpuFresh && snapshot.topCPUIsFresh(now) && !snapshot.topCPU.empty()) {
    const TopProcess& top = snapshot.topCPU.front();
    // The process usage is on another scale than `totalUsage` above, whose limits are fractions of
    // 1. This deduction comes on top of the one for total load.
    if (top.usage >= 70 && isUserAppProcess(top.pid, environment.applications)) {
      deductions.add(Domain::load, 4, "cpu_hog");
    }
  }
  if (cleanup) {
    deductCleanup(*cleanup, deductions);
  }

  DiagnosticScoreBreakdown breakdown;
  // The sums must be taken before the list is moved into the breakdown below.
  const std::int64_t load = deductions.pointsOf(Domain::load);
  const std::int64_t space = deductions.pointsOf(Domain::space);
  const std::int64_t memory = deductions.pointsOf(Domain::memory);
  if (cpuFresh) {
    breakdown.loadScore = fullScore - load;
  }
  if (system) {
    breakdown.spaceScore = fullScore - space;
  }
  if (memoryMeasured) {
    breakdown.memoryScore = fullScore - memory;
  }
  if (cpuFresh && system && memoryMeasured) {
    // Load 6, space 18 and memory 12 leave 64. The rules can take at most 16, 49 and 25 points, so
    // the total cannot fall below 10 and needs no clamp.
    breakdown.total = fullScore - (load + space + memory);
  }
  // A partial scan still costs points through deductCleanup(); it is just not reported as
  // included.
  breakdown.includesCleanupScan = cleanup && !cleanup->isPartial;
  breakdown.deductions = std::move(deductions.made);
  sortLargestFirst(breakdown.deductions);
  return breakdown;
}

DiagnosticScoreBreakdown evaluateLive(const MonitorSnapshot& snapshot,
                                      const DiagnosticReport& report, bool hasFreshScan,
                                      const DiagnosticEnvironment& environment) {
  std::optional<DiagnosticScoreCleanupInput> cleanup;
  // A partial cleanup counts even without a fresh scan, but a report that was never scanned adds
  // no cleanup deductions.
  if ((hasFreshScan || report.cleanupIsPartial) && report.wasScanned()) {
    cleanup =
        DiagnosticScoreCleanupInput{report.junkBytes, report.trashBytes, report.cleanupIsPartial};
  }
  return evaluate(snapshot, cleanup, environment.clock.now(), environment);
}

}  // namespace DiagnosticScore
}  // namespace corvane

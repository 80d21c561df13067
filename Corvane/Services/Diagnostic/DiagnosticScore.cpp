/*
 * Computes the health score by taking fixed points off for each condition found in the monitor
 * snapshot and the cleanup sizes. `evaluateLive` decides whether the report's sizes count and
 * calls `evaluate`, which gathers the deductions in one list, sums them by domain and sorts them
 * last. Whether a domain gets a score depends on its evidence, not on its deductions. A deduction
 * can therefore be listed for a domain without a score, such as junk when the system volume's
 * reading is stale.
 */
#include "Services/Diagnostic/DiagnosticScore.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <unistd.h>

#include <MonitorKit/Disks/DiskVolumeChoice.hpp>
#include <PlatformKit/Text.hpp>

#include "Services/Diagnostic/HealthThresholds.hpp"

namespace corvane {
namespace {

using Domain = DiagnosticScoreDeduction::Domain;
using Reason = DiagnosticScoreReason;

constexpr std::int64_t fullScore = 100;

struct DeductionRule {
  Domain domain;
  std::int64_t points;
};

// The deduction table, one row per reason in the order of `DiagnosticScoreReason`.
constexpr std::array<DeductionRule, 11> deductionRules = {{
    {Domain::space, 35},   // disk_high
    {Domain::space, 18},   // disk_warn
    {Domain::memory, 12},  // ram_warn
    {Domain::memory, 25},  // ram_critical
    {Domain::load, 12},    // cpu_high
    {Domain::load, 6},     // cpu_warn
    {Domain::load, 4},     // cpu_hog
    {Domain::space, 8},    // junk_high
    {Domain::space, 4},    // junk_warn
    {Domain::space, 6},    // trash_high
    {Domain::space, 3},    // trash_warn
}};
// Ties the table's length to the list of raw values. It cannot notice rows in the wrong order,
// which would give a reason another one's points.
static_assert(deductionRules.size() == RawValues<Reason>::values.size());

// The stable sort matters for ties: ram_warn and cpu_high both cost 12, and ram_warn stays first
// because memory is tested before load.
void sortLargestFirst(std::vector<DiagnosticScoreDeduction>& deductions) {
  std::stable_sort(deductions.begin(), deductions.end(),
                   [](const DiagnosticScoreDeduction& left, const DiagnosticScoreDeduction& right) {
                     return left.points > right.points;
                   });
}

// Narrower than the finding rules' test on purpose: only system applications and this process
// are left out, and the bundle location is never read.
bool isUserAppProcess(std::int64_t pid, const RunningApplications& applications) {
  // Checked before the cast below, which could otherwise turn a wide value into another process's
  // pid: 4294967297 would become 1.
  if (pid < std::numeric_limits<std::int32_t>::min() ||
      pid > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  const std::optional<RunningApplication> application =
      applications.application(static_cast<std::int32_t>(pid));
  if (!application) {
    return false;
  }
  // Lowercased first, so the prefix matches in any spelling. An application without a bundle
  // identifier is not excluded here.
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
  // The full list is a fallback for when the filter leaves nothing at all, not for when it leaves
  // only volumes other than the system one.
  std::vector<DiskVolume> list = DiskVolumes::physical(snapshot.disks);
  if (list.empty()) {
    list = snapshot.disks;
  }
  const auto system = std::find_if(list.begin(), list.end(), HealthThresholds::isSystemVolume);
  return system == list.end() ? std::nullopt : std::optional(*system);
}

class Deductions {
 public:
  std::vector<DiagnosticScoreDeduction> made;

  void add(Reason reason) {
    // The enum value is the row number: `diskHigh` is 0 and so picks the first row, 35 points in
    // the space domain.
    const DeductionRule& rule = deductionRules[static_cast<std::size_t>(reason)];
    made.push_back({rule.domain, rule.points, std::string(rawValue(reason))});
  }
  [[nodiscard]] std::int64_t pointsOf(Domain domain) const {
    std::int64_t sum = 0;
    for (const DiagnosticScoreDeduction& deduction : made) {
      sum += deduction.domain == domain ? deduction.points : 0;
    }
    return sum;
  }
};

void deductDisk(const DiskVolume& system, Deductions& deductions) {
  const double fraction = system.total > 0 && system.free <= system.total
                              ? (system.total - system.free) / system.total
                              : 0;
  // Either limit is enough. A 200 GB volume with 18 GB free is 91 % used, below the 92 % limit,
  // but has less than 20 GB free and takes the high deduction. High and warn exclude each other.
  if (fraction >= HealthThresholds::criticalUsedFraction ||
      system.free < HealthThresholds::criticalFreeBytes) {
    deductions.add(Reason::diskHigh);
  } else if (fraction >= 0.85) {
    deductions.add(Reason::diskWarn);
  }
}

// The `min` keeps the unsigned subtraction from wrapping when the Trash is larger than the junk
// total; the rest is then 0. For 6 GB of junk that includes 2 GB of Trash, 4 GB remain: junk_warn
// (4) and trash_high (6) take 10 points together.
void deductCleanup(const DiagnosticScoreCleanupInput& cleanup, Deductions& deductions) {
  // The scan's junk total holds the Trash, which is deducted on its own below.
  const std::uint64_t junk = cleanup.junkBytes - std::min(cleanup.junkBytes, cleanup.trashBytes);
  if (junk >= 5'000'000'000) {
    deductions.add(Reason::junkHigh);
  } else if (junk >= 1'000'000'000) {
    deductions.add(Reason::junkWarn);
  }
  if (cleanup.trashBytes >= 1'000'000'000) {
    deductions.add(Reason::trashHigh);
  } else if (cleanup.trashBytes >= 200'000'000) {
    deductions.add(Reason::trashWarn);
  }
}

}  // namespace

std::string reasonTextKey(std::string_view reasonKey) {
  return "diag.score.reason." + std::string(reasonKey);
}

std::string DiagnosticScoreDeduction::id() const {
  return std::string(rawValue(domain)) + "-" + reasonKey + "-" + std::to_string(points);
}

// Sorts a copy, so the result does not rely on `deductions` being in order already.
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
  // Stricter than the tests for a deduction: a fresh sample under warning pressure but without
  // swap data still costs points, yet yields no memory score.
  const bool memoryMeasured = ramFresh && snapshot.ram->pressure.value != MemoryPressure::unknown &&
                              snapshot.ram->swap.isAvailable;
  if (ramFresh && snapshot.ram->pressure.value == MemoryPressure::warning) {
    deductions.add(Reason::ramWarn);
  } else if (ramFresh && snapshot.ram->pressure.value == MemoryPressure::critical) {
    deductions.add(Reason::ramCritical);
  }
  const bool cpuFresh = snapshot.cpuIsFresh(now);
  if (cpuFresh && snapshot.cpu) {
    if (snapshot.cpu->totalUsage >= 0.85) {
      deductions.add(Reason::cpuHigh);
    } else if (snapshot.cpu->totalUsage >= 0.65) {
      deductions.add(Reason::cpuWarn);
    }
  }
  if (cpuFresh && snapshot.topCPUIsFresh(now) && !snapshot.topCPU.empty()) {
    const TopProcess& top = snapshot.topCPU.front();
    // Only the front entry is tested. Its usage is compared with 70, whereas `totalUsage` above is
    // compared with fractions such as 0.85. This deduction adds to the one for total usage.
    if (top.usage >= 70 && isUserAppProcess(top.pid, environment.applications)) {
      deductions.add(Reason::cpuHog);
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
    // Cannot fall below 10 with the present table, so nothing is clamped: at worst space loses 35
    // + 8 + 6 = 49, memory 25 and load 12 + 4 = 16, together 90. Recheck this sum when changing
    // points.
    breakdown.total = fullScore - (load + space + memory);
  }
  // A partial measurement still takes points off but does not set this flag.
  breakdown.includesCleanupScan = cleanup && !cleanup->isPartial;
  breakdown.deductions = std::move(deductions.made);
  sortLargestFirst(breakdown.deductions);
  return breakdown;
}

DiagnosticScoreBreakdown evaluateLive(const MonitorSnapshot& snapshot,
                                      const DiagnosticReport& report, bool hasFreshScan,
                                      const DiagnosticEnvironment& environment) {
  std::optional<DiagnosticScoreCleanupInput> cleanup;
  // While `cleanup` stays empty, `evaluate` skips the junk and Trash deductions; the space score
  // then rests on the disk alone.
  if ((hasFreshScan || report.cleanupIsPartial) && report.wasScanned()) {
    cleanup =
        DiagnosticScoreCleanupInput{report.junkBytes, report.trashBytes, report.cleanupIsPartial};
  }
  return evaluate(snapshot, cleanup, environment.clock.now(), environment);
}

}  // namespace DiagnosticScore
}  // namespace corvane

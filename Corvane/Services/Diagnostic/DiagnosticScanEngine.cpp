/*
 * Applies fixed thresholds to one snapshot and gathers the results in a short-lived rule run,
 * whose rules append to a shared findings list. Building a report picks the volumes and sorts the
 * applications, runs the rules, orders their findings and only then adds the all-clear if the list
 * is empty. The summary and fingerprint are derived last, because the summary counts the finished
 * findings. Refreshing builds again from the stored junk totals, restores the old scan time and,
 * if the evidence still matches, puts the assistant's findings in front of the rules' own.
 */
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

#include <MonitorKit/Disks/DiskVolumeChoice.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/SaturatingConversion.hpp>
#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Services/Diagnostic/Detail/DiagnosticText.hpp"
#include "Services/Diagnostic/HealthThresholds.hpp"

namespace corvane::DiagnosticScanEngine {
namespace {

// Processor and volume limits are fractions from 0 to 1, except otherVolumeWarnPercent, which is
// compared with a value already multiplied by 100.
constexpr double cpuHighFraction = 0.85;
constexpr double cpuWarnFraction = 0.65;
constexpr double systemWarnFraction = 0.85;
constexpr double otherVolumeHighFraction = 0.95;
constexpr double otherVolumeWarnPercent = 90;
// The junk and Trash limits are decimal: 5'000'000'000 is 5 GB.
constexpr std::uint64_t junkHighBytes = 5'000'000'000;
constexpr std::uint64_t junkWarnBytes = 1'000'000'000;
constexpr std::uint64_t trashHighBytes = 1'000'000'000;
constexpr std::uint64_t trashWarnBytes = 200'000'000;
// This one is binary, 8 × 1024³ bytes, and so about 8.59 GB in the decimal units of the limits
// above.
constexpr std::uint64_t bigAppBytes = 8'589'934'592;
constexpr std::size_t largeAppLimit = 5;
constexpr std::size_t listedBusyProcesses = 3;

// Gives the key of the button text for an action. The switch has no default, so a compiler that
// checks enum switches can point out an action added without a label; none leaves the switch and
// gets an empty key.
std::string_view actionLabelKey(FindingAction action) {
  switch (action) {
    case FindingAction::openMonitor:
      return textKey("diag.act.open_monitor");
    case FindingAction::openCleanupAndScan:
      return textKey("diag.act.cleanup_scan");
    case FindingAction::openSoftware:
      return textKey("diag.act.open_software");
    case FindingAction::quitProcess:
      return textKey("diag.act.quit_proc");
    case FindingAction::openVavavo:
      return textKey("diag.act.ask_vavavo");
    case FindingAction::none:
      break;
  }
  return {};
}

using DiagnosticText::fileBytes;
using DiagnosticText::memoryBytes;
using DiagnosticText::percentMetric;

// One pass of the rules over one snapshot. It keeps references to the snapshot and the
// environment, so it must not outlive either. Every rule uses the same now_, so two rules cannot
// disagree about the freshness of the same reading. A rule that lacks its evidence returns without
// adding anything.
class RuleRun {
 public:
  RuleRun(const MonitorSnapshot& snapshot, Clock::WallTime now,
          const DiagnosticEnvironment& environment)
      : snapshot_(snapshot),
        now_(now),
        environment_(environment),
        localizer_(environment.localizer) {}

  std::vector<DiagnosticFinding> findings;

  // Appends at the end, which lets a rule fill in extra fields through findings.back() right after
  // the call. The button text is derived from the action here, so the two always match when a
  // finding is created.
  void add(std::string id, FindingKind kind, FindingSeverity severity, std::string title,
           std::string detail, std::optional<std::string> metric, FindingAction action) {
    DiagnosticFinding finding;
    finding.id = std::move(id);
    finding.kind = kind;
    finding.severity = severity;
    finding.title = std::move(title);
    finding.detail = std::move(detail);
    finding.metric = std::move(metric);
    finding.action = action;
    finding.actionTitle = localizer_.string(actionLabelKey(action));
    findings.push_back(std::move(finding));
  }

  void evidence();
  void processor();
  void memory();
  void volumes(const std::vector<DiskVolume>& list);
  void cleanup(std::uint64_t junkBytes, std::uint64_t trashBytes, bool partial);
  void largestApplication(const std::vector<DiskVolume>& list, const InstalledApp* largest);
  void busyProcess();

 private:
  bool isUserAppProcess(std::int64_t pid) const;

  const MonitorSnapshot& snapshot_;
  Clock::WallTime now_;
  const DiagnosticEnvironment& environment_;
  Localizer& localizer_;
};

// Reports missing evidence, since the rules that depend on it stay silent. Without these entries a
// stale snapshot could leave the list empty and buildReport would add the all-clear. The two tests
// are independent, so both findings can appear, and buildReport repeats them for
// monitorEvidenceIsComplete: that flag is true exactly when neither finding was added.
void RuleRun::evidence() {
  if (!snapshot_.hasFreshCoreMetrics(now_)) {
    add("monitor-incomplete", FindingKind::monitor, FindingSeverity::info,
        localizer_.string("diag.find.metrics_unknown"),
        localizer_.string("diag.find.metrics_unknown_detail"), std::nullopt,
        FindingAction::openMonitor);
  }
  if (!snapshot_.systemDiskIsFresh(now_)) {
    add("storage-incomplete", FindingKind::monitor, FindingSeverity::info,
        localizer_.string("diag.find.storage_unknown"),
        localizer_.string("diag.find.storage_unknown_detail"), std::nullopt,
        FindingAction::openMonitor);
  }
}

// Compares the raw fraction with the limits, high first, so at most one finding results. A usage
// of 0.70 misses 0.85, reaches 0.65 and gives cpu-warn with 70 percent; 0.60 gives nothing.
void RuleRun::processor() {
  // Freshness and presence are tested separately; the second test is what permits the dereference
  // below.
  if (!snapshot_.cpuIsFresh(now_) || !snapshot_.cpu) {
    return;
  }
  const double usage = snapshot_.cpu->totalUsage;
  const double percent = 100 * usage;
  const std::int64_t whole = saturatingInt64(percent);
  if (usage >= cpuHighFraction) {
    std::vector<std::string> busiest;
    // Looks at the first three rows at most. A row dropped for an unusable usage is not replaced
    // by the fourth, so fewer names may be listed.
    const std::size_t listed = std::min(snapshot_.topCPU.size(), listedBusyProcesses);
    for (std::size_t index = 0; index < listed; ++index) {
      const TopProcess& process = snapshot_.topCPU[index];
      // The list's freshness is not tested here; a row without a usable usage is left out.
      if (std::isfinite(process.usage)) {
        // A process's usage is already a percentage and is printed unscaled, unlike totalUsage
        // above, which is a fraction.
        busiest.push_back(process.name + " " + FormatText::fill("%.0f", {process.usage}) + "%");
      }
    }
    const std::string joined = DiagnosticText::joinedForLanguage(busiest, localizer_);
    // With no usable rows the text without a process list is chosen, so the sentence never ends in
    // an empty list.
    std::string detail = joined.empty()
                             ? localizer_.format("diag.find.cpu_high_detail", {whole})
                             : localizer_.format("diag.find.cpu_high_detail_top", {whole, joined});
    add("cpu-high", FindingKind::monitor, FindingSeverity::high,
        localizer_.string("diag.find.cpu_high"), std::move(detail), percentMetric(percent),
        FindingAction::openMonitor);
  } else if (usage >= cpuWarnFraction) {
    add("cpu-warn", FindingKind::monitor, FindingSeverity::warn,
        localizer_.string("diag.find.cpu_high"),
        localizer_.format("diag.find.cpu_warn_detail", {whole}), percentMetric(percent),
        FindingAction::openMonitor);
  }
}

// The pressure level alone decides whether there is a finding and how severe it is; the percentage
// is only shown. Memory that is 95 percent occupied therefore adds nothing unless the pressure is
// warning or critical.
void RuleRun::memory() {
  if (!snapshot_.ramIsFresh(now_) || !snapshot_.ram) {
    return;
  }
  const RAMUsage& ram = *snapshot_.ram;
  // With a total of 16 GB and 4 GB free this is (16 - 4) / 16 * 100 = 75. A total of zero gives 0
  // instead of a division by zero.
  const double percent = ram.total > 0 ? (ram.total - ram.free) / ram.total * 100 : 0;
  // The freshness test does not vouch for `free`; an unusable one gives no number.
  const std::optional<std::string> metric =
      std::isfinite(percent) ? std::optional(percentMetric(percent)) : std::nullopt;
  const std::string used = memoryBytes(ram.used);
  const std::string total = memoryBytes(ram.total);
  if (ram.pressure.value == MemoryPressure::warning) {
    add("ram-warning", FindingKind::monitor, FindingSeverity::warn,
        localizer_.string("diag.find.ram_warn"),
        localizer_.format("diag.find.ram_warn_detail", {used, total}), metric,
        FindingAction::openMonitor);
  } else if (ram.pressure.value == MemoryPressure::critical) {
    add("ram-critical", FindingKind::monitor, FindingSeverity::high,
        localizer_.string("diag.find.ram_crit"),
        localizer_.format("diag.find.ram_crit_detail", {used, total}), metric,
        FindingAction::openMonitor);
  }
}

// Judges each volume by its own share of used space. The whole rule is skipped when the system
// disk reading is stale, other volumes included. The volume's id is part of the finding's id,
// which keeps findings for several volumes apart.
void RuleRun::volumes(const std::vector<DiskVolume>& list) {
  if (!snapshot_.systemDiskIsFresh(now_)) {
    return;
  }
  for (const DiskVolume& volume : list) {
    // Only the system volume's reading is vouched for; a volume without finite numbers has no
    // fraction or byte text to show.
    if (!std::isfinite(volume.total) || !std::isfinite(volume.free)) {
      continue;
    }
    // A free figure above the total would make the used space negative, so it is held at zero. For
    // 500 GB with 60 GB free, used is 440 GB and the fraction 0.88, which on a system volume that
    // is not critical gives disk-warn.
    const double used = std::max(0.0, volume.total - volume.free);
    const double fraction = volume.total > 0 ? used / volume.total : 0;
    const double percent = volume.total > 0 ? fraction * 100 : 0;
    const std::string freeText = fileBytes(volume.free);
    const std::string usedText = fileBytes(used);
    const std::string totalText = fileBytes(volume.total);
    const std::string label = volume.name + " (" + localizedTitle(volume.kind, localizer_) + ")";
    if (HealthThresholds::isSystemVolume(volume)) {
      // The critical test comes from the shared health thresholds and goes first, so a volume
      // meeting both conditions is reported once, as high.
      if (HealthThresholds::isSystemDiskCritical(volume)) {
        add("disk-high-" + volume.id(), FindingKind::cleanup, FindingSeverity::high,
            localizer_.format("diag.find.disk_tight", {label}),
            localizer_.format("diag.find.disk_tight_detail", {usedText, totalText, freeText}),
            percentMetric(percent), FindingAction::openCleanupAndScan);
      } else if (volume.total > 0 && fraction >= systemWarnFraction) {
        add("disk-warn-" + volume.id(), FindingKind::cleanup, FindingSeverity::warn,
            localizer_.format("diag.find.disk_warn", {label}),
            localizer_.format("diag.find.disk_warn_detail", {usedText, totalText, freeText}),
            percentMetric(percent), FindingAction::openCleanupAndScan);
      }
      // Ends the system volume's turn even when nothing was added, so it never also gets a
      // disk-ext finding.
      continue;
    }
    // Other volumes stay at info, so they never raise the high or warn count. Of 1000 GB, 80 GB
    // free is 92 percent and gets the milder title; 40 GB free is 96 percent and gets the stronger
    // one.
    const bool full = volume.total > 0 && fraction >= otherVolumeHighFraction;
    if (full || (volume.total > 0 && percent >= otherVolumeWarnPercent)) {
      add("disk-ext-" + volume.id(), FindingKind::monitor, FindingSeverity::info,
          full ? localizer_.format("diag.find.disk_external", {label})
               : localizer_.format("diag.find.disk_external_warn", {label}),
          localizer_.format("diag.find.disk_external_detail", {usedText, totalText, freeText}),
          percentMetric(percent), FindingAction::openMonitor);
    }
  }
}

// Judges junk and Trash separately, so one call can add two findings. The byte totals come from
// the caller; a refresh passes the stored ones again.
void RuleRun::cleanup(std::uint64_t junkBytes, std::uint64_t trashBytes, bool partial) {
  if (partial) {
    add("cleanup-incomplete", FindingKind::cleanup, FindingSeverity::info,
        localizer_.string("diag.find.cleanup_partial"),
        localizer_.string("diag.find.cleanup_partial_detail"),
        localizer_.format("diag.metric.at_least", {fileBytes(junkBytes)}),
        FindingAction::openCleanupAndScan);
    // Lower bounds are not measured against the limits: a small partial total would otherwise pass
    // for a clean result. The info finding shows the whole junk total, Trash included, as "at
    // least".
    return;
  }
  // The junk total includes the Trash, which has its own finding.
  const std::uint64_t outsideTrash = junkBytes - std::min(junkBytes, trashBytes);
  // The subtraction above is capped because the values are unsigned: 1.5 GB of junk with 2 GB of
  // Trash gives 0 instead of wrapping to a huge number.
  const std::string junkText = fileBytes(outsideTrash);
  // With 6 GB of junk, 1.5 GB of it Trash, 4.5 GB is left here, which is only junk-warn, while the
  // Trash reaches its own high limit below.
  if (outsideTrash >= junkHighBytes) {
    add("junk-high", FindingKind::cleanup, FindingSeverity::high,
        localizer_.string("diag.find.junk_large"),
        localizer_.format("diag.find.junk_large_detail", {junkText}), junkText,
        FindingAction::openCleanupAndScan);
  } else if (outsideTrash >= junkWarnBytes) {
    add("junk-warn", FindingKind::cleanup, FindingSeverity::warn,
        localizer_.string("diag.find.junk_some"),
        localizer_.format("diag.find.junk_some_detail", {junkText}), junkText,
        FindingAction::openCleanupAndScan);
  }
  const std::string trashText = fileBytes(trashBytes);
  // Both Trash levels use the same id, unlike the junk findings; the branches exclude each other,
  // so the id still occurs once.
  if (trashBytes >= trashHighBytes) {
    add("trash-bin", FindingKind::cleanup, FindingSeverity::high,
        localizer_.string("diag.find.trash_high"),
        localizer_.format("diag.find.trash_high_detail", {trashText}), trashText,
        FindingAction::openCleanupAndScan);
  } else if (trashBytes >= trashWarnBytes) {
    add("trash-bin", FindingKind::cleanup, FindingSeverity::warn,
        localizer_.string("diag.find.trash_warn"),
        localizer_.format("diag.find.trash_warn_detail", {trashText}), trashText,
        FindingAction::openCleanupAndScan);
  }
}

// Points to the largest application only when space on the system disk is tight and the
// application is big enough to matter. largest may be null, which means there are no sizes to
// judge.
void RuleRun::largestApplication(const std::vector<DiskVolume>& list, const InstalledApp* largest) {
  // The null test has to stay first, as the last condition dereferences the pointer.
  if (largest == nullptr || !snapshot_.systemDiskIsFresh(now_) ||
      !HealthThresholds::isSystemDiskTight(list) || largest->totalBytes() < bigAppBytes) {
    return;
  }
  const std::string size = fileBytes(largest->totalBytes());
  // The split of the size is optional; without it the plainer detail text is used.
  const std::optional<std::string> split =
      largest->formattedSizeDetail(localizer_.language().current() == AppLanguage::english);
  std::string detail =
      split ? localizer_.format("diag.find.big_app_detail_split", {largest->name, size, *split})
            : localizer_.format("diag.find.big_app_detail", {largest->name, size});
  add("app-space-" + largest->bundleIdentifier, FindingKind::software, FindingSeverity::info,
      localizer_.format("diag.find.big_app", {largest->name}), std::move(detail), size,
      FindingAction::openSoftware);
  // back() is the finding just added. These two fields identify the application for whoever
  // handles the finding.
  findings.back().appPath = largest->path;
  findings.back().appBundleID = largest->bundleIdentifier;
}

// Considers only the first row of topCPU and relies on the snapshot to put the busiest process
// there. Usage is measured against one core, independently of processor(), so either rule can fire
// without the other. A usage of 70 up to 85 gives warn, from 85 on high.
void RuleRun::busyProcess() {
  if (!snapshot_.cpuIsFresh(now_) || snapshot_.topCPU.empty()) {
    return;
  }
  const TopProcess& top = snapshot_.topCPU.front();
  // An infinite usage is no reading, whatever it compares as.
  if (!std::isfinite(top.usage) || top.usage < busyProcessPercent || !isUserAppProcess(top.pid)) {
    return;
  }
  add("proc-" + std::to_string(top.pid), FindingKind::monitor,
      top.usage >= busyProcessHighPercent ? FindingSeverity::high : FindingSeverity::warn,
      localizer_.format("diag.find.proc_hog", {top.name}),
      localizer_.format("diag.find.proc_hog_detail",
                        {FormatText::fill("%.0f", {top.usage}), std::int64_t{top.pid}}),
      percentMetric(top.usage), FindingAction::quitProcess);
  // This reference is valid only until the next add(), which may reallocate the vector.
  DiagnosticFinding& finding = findings.back();
  finding.secondaryAction = FindingAction::openMonitor;
  finding.secondaryActionTitle = localizer_.string(actionLabelKey(FindingAction::openMonitor));
  finding.processPID = top.pid;
  finding.processName = top.name;
}

// An application of the user's that may be proposed for quitting: not a system or Corvane
// application and not this process.
bool RuleRun::isUserAppProcess(std::int64_t pid) const {
  // Checked before the narrowing cast: 4294967297 would otherwise become process 1 and the answer
  // would concern another process.
  if (pid < std::numeric_limits<std::int32_t>::min() ||
      pid > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  const std::optional<RunningApplication> application =
      environment_.applications.application(static_cast<std::int32_t>(pid));
  // A process that is not found as a running application is never proposed for quitting.
  if (!application) {
    return false;
  }
  // An application without a bundle identifier skips these tests but still has to pass the process
  // and path tests below.
  if (application->bundleIdentifier) {
    const std::string identifier = Text::lowercased(*application->bundleIdentifier);
    const std::string own(PlatformContext::bundleIdentifier);
    // The dot after the own identifier admits identifiers nested below it, but not ones that
    // merely begin with the same letters.
    if (identifier.starts_with("com.apple.") || identifier == own ||
        identifier.starts_with(own + ".") || identifier.starts_with("com.corvane.")) {
      return false;
    }
  }
  if (pid == ::getpid()) {
    return false;
  }
  // The path test also covers programs inside the Corvane.app bundle, whatever their identifier.
  // An application without a path passes.
  return !application->bundlePath ||
         !Text::localizedCaseInsensitiveContains(*application->bundlePath, "Corvane.app");
}

// Higher severity first, then kinds by their raw value text; the creation order decides ties.
void sortFindings(std::vector<DiagnosticFinding>& findings) {
  // Relies on the severity values ascending with urgency. Stability makes the order of the rule
  // calls visible: at equal severity and kind, a processor finding stays ahead of a memory finding
  // because processor() runs first.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const DiagnosticFinding& left, const DiagnosticFinding& right) {
                     if (left.severity != right.severity) {
                       return left.severity > right.severity;
                     }
                     return rawValue(left.kind) < rawValue(right.kind);
                   });
}

// Sorts a copy, leaving the caller's list as it is; applications of equal size keep the caller's
// order.
std::vector<InstalledApp> largestFirst(const std::vector<InstalledApp>& apps) {
  std::vector<InstalledApp> sorted = apps;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const InstalledApp& left, const InstalledApp& right) {
                     return left.totalBytes() > right.totalBytes();
                   });
  return sorted;
}

}  // namespace

DiagnosticReport buildReport(const MonitorSnapshot& snapshot, std::uint64_t junkBytes,
                             std::uint64_t trashBytes, const std::vector<InstalledApp>& apps,
                             bool appSizesAvailable, bool cleanupIsPartial, Clock::WallTime now,
                             const DiagnosticEnvironment& environment) {
  // Falls back to all disks when none counts as physical, so that the volume rules still have
  // something to judge. volumesPart makes the same choice for the fingerprint, and the two must
  // change together.
  std::vector<DiskVolume> volumeList = DiskVolumes::physical(snapshot.disks);
  if (volumeList.empty()) {
    volumeList = snapshot.disks;
  }
  // Without sizes the list stays empty, which silences the application rule and leaves largeApps
  // empty.
  const std::vector<InstalledApp> sortedApps =
      appSizesAvailable ? largestFirst(apps) : std::vector<InstalledApp>{};

  RuleRun run(snapshot, now, environment);
  // The order of these calls is the order of findings that tie in the sort below.
  run.evidence();
  run.processor();
  run.memory();
  run.volumes(volumeList);
  run.cleanup(junkBytes, trashBytes, cleanupIsPartial);
  // The pointer refers into sortedApps, which must not change while the rule uses it.
  run.largestApplication(volumeList, sortedApps.empty() ? nullptr : &sortedApps.front());
  run.busyProcess();
  sortFindings(run.findings);
  // Info findings count too, so a notice about missing evidence is enough to keep the all-clear
  // away.
  if (run.findings.empty()) {
    run.add("ok-all-clear", FindingKind::ok, FindingSeverity::info,
            environment.localizer.string("diag.find.ok"),
            environment.localizer.string("diag.find.ok_detail"), std::nullopt,
            FindingAction::openVavavo);
  }

  DiagnosticReport report;
  // Must come before the summary line, which counts through report.findings; run's own list is not
  // to be used after this.
  report.findings = std::move(run.findings);
  // The stamp is read from the clock, while now only judges freshness, so the two may differ.
  report.scannedAt = environment.clock.now();
  report.junkBytes = junkBytes;
  report.trashBytes = trashBytes;
  for (std::size_t index = 0; index < std::min(sortedApps.size(), largeAppLimit); ++index) {
    report.largeApps.push_back({sortedApps[index].name, sortedApps[index].totalBytes()});
  }
  report.summaryLine = statusSummaryLine(report.findings, report.highCount(), report.warnCount(),
                                         environment.localizer);
  report.cleanupIsPartial = cleanupIsPartial;
  report.monitorEvidenceIsComplete =
      snapshot.hasFreshCoreMetrics(now) && snapshot.systemDiskIsFresh(now);
  report.monitorEvidenceFingerprint = evidenceFingerprint(snapshot, now);
  return report;
}

// Builds a complete new report first and then decides whether the assistant's part may be carried
// over. The old report is only read.
DiagnosticReport refreshReport(const DiagnosticReport& report, const MonitorSnapshot& snapshot,
                               const std::vector<InstalledApp>& apps, bool preserveAI,
                               Clock::WallTime now, const DiagnosticEnvironment& environment) {
  DiagnosticReport refreshed = buildReport(snapshot, report.junkBytes, report.trashBytes, apps,
                                           false, report.cleanupIsPartial, now, environment);
  // buildReport has just stamped the current time, but the junk totals still date from the
  // original scan, so its time is restored.
  refreshed.scannedAt = report.scannedAt;
  // Completeness is needed besides equality: two stale volume parts are both "?" and would compare
  // as unchanged.
  const bool carriesOver = preserveAI && refreshed.monitorEvidenceIsComplete &&
                           !refreshed.cleanupIsPartial &&
                           stableEvidence(refreshed.monitorEvidenceFingerprint) ==
                               stableEvidence(report.monitorEvidenceFingerprint);
  if (!carriesOver) {
    return refreshed;
  }
  // The narrative is kept even if the old report holds no assistant findings.
  refreshed.aiNarrative = report.aiNarrative;
  std::vector<DiagnosticFinding> merged;
  for (const DiagnosticFinding& finding : report.findings) {
    if (finding.id.starts_with(assistantFindingPrefix)) {
      merged.push_back(finding);
    }
  }
  if (merged.empty()) {
    return refreshed;
  }
  // Taken before rule findings are appended; it marks where the assistant's findings end in
  // merged.
  const std::size_t assistantCount = merged.size();
  for (DiagnosticFinding& finding : refreshed.findings) {
    // Only the assistant's part is searched, and a rule finding with exactly the same title is
    // dropped in its favour. The iterators are fetched anew for each finding because push_back may
    // reallocate merged.
    const bool replaced =
        std::any_of(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(assistantCount),
                    [&](const DiagnosticFinding& ai) { return ai.title == finding.title; });
    if (!replaced) {
      merged.push_back(std::move(finding));
    }
  }
  // Read before merged is moved away. With 2 assistant and 4 rule findings, one of them sharing a
  // title, merged holds 5 and 3 remain.
  const auto remaining = static_cast<std::int64_t>(merged.size() - assistantCount);
  refreshed.findings = std::move(merged);
  Localizer& localizer = environment.localizer;
  // Counts again over the merged list, so the assistant's high and warn findings are included and
  // dropped rule findings are not.
  const std::string line = statusSummaryLine(refreshed.findings, refreshed.highCount(),
                                             refreshed.warnCount(), localizer);
  const auto assistant = static_cast<std::int64_t>(assistantCount);
  refreshed.summaryLine = localizer.format("diag.summary.ai_rules", {line, assistant, remaining});
  return refreshed;
}

}  // namespace corvane::DiagnosticScanEngine

// The renderings of a report: status line, evidence fingerprint and the assistant's context.
#include <algorithm>

#include <MonitorKit/Disks/DiskVolumeChoice.hpp>
#include <PlatformKit/SaturatingConversion.hpp>
#include <PlatformKit/Text.hpp>

#include "Services/AI/AIClient.hpp"
#include "Services/Diagnostic/Detail/DiagnosticText.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"
#include "Services/Diagnostic/HealthThresholds.hpp"

namespace corvane::DiagnosticScanEngine {
namespace {

// Severity matters here because info findings of kind monitor include missing evidence and full
// external volumes, neither of which means load.
bool isLoadIssue(const DiagnosticFinding& finding) {
  return finding.kind == FindingKind::monitor && finding.severity != FindingSeverity::info;
}

// The id prefix covers every volume finding of the rules, whatever its kind or severity. The title
// search is for cleanup findings with other ids, such as the assistant's, which start with "ai-".
bool isSpaceIssue(const DiagnosticFinding& finding) {
  if (finding.id.starts_with("disk-")) {
    return true;
  }
  // Titles were localized when the findings were made, so either language's wording counts.
  return finding.kind == FindingKind::cleanup &&
         (Text::localizedCaseInsensitiveContains(finding.title, "disk") ||
          Text::localizedCaseInsensitiveContains(finding.title, "space") ||
          finding.title.find("磁盘空间") != std::string::npos);
}

// These ids are written out again in RuleRun::evidence and RuleRun::cleanup and must stay
// identical there.
bool isIncompleteEvidence(const DiagnosticFinding& finding) {
  return finding.id == "monitor-incomplete" || finding.id == "cleanup-incomplete" ||
         finding.id == "storage-incomplete";
}

// Picks one word by precedence: space without load, then load or any high finding, then missing
// evidence, then ok. A lone disk-high finding gives the space word even though high is 1; together
// with cpu-warn it gives slow.
std::string_view stateWordKey(const std::vector<DiagnosticFinding>& findings, std::int64_t high) {
  // With no findings to inspect, only the count can decide.
  if (findings.empty()) {
    return high > 0 ? textKey("status.slow") : textKey("status.ok");
  }
  const bool load = std::any_of(findings.begin(), findings.end(), isLoadIssue);
  const bool space = std::any_of(findings.begin(), findings.end(), isSpaceIssue);
  if (space && !load) {
    return textKey("status.space");
  }
  if (load || high > 0) {
    return textKey("status.slow");
  }
  if (std::any_of(findings.begin(), findings.end(), isIncompleteEvidence)) {
    return textKey("status.incomplete");
  }
  return textKey("status.ok");
}

// A fraction in `steps` parts, cut toward zero; 0 when `total` is not positive.
std::string steps(double part, double total, double count) {
  // For example, 12 of 16 in 10 parts is 7.5 and gives "7".
  return std::to_string(total > 0 ? saturatingInt64(part / total * count) : 0);
}

std::string processorPart(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  if (!snapshot.cpuIsFresh(now) || !snapshot.cpu) {
    return "?";
  }
  // Twenty steps of 5 percent: a usage of 0.47 is 9.4 and gives "9".
  return std::to_string(saturatingInt64(snapshot.cpu->totalUsage * 20));
}

std::string memoryPart(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  if (!snapshot.ramIsFresh(now) || !snapshot.ram) {
    return "?";
  }
  const RAMUsage& ram = *snapshot.ram;
  // Pressure, swap availability and occupied tenths are separated by colons, so a change in one of
  // them changes the part.
  return std::string(rawValue(ram.pressure.value)) + ":" +
         (ram.swap.isAvailable ? "true" : "false") + ":" +
         steps(ram.total - ram.free, ram.total, 10);
}

// Describes the same volumes that buildReport judges, with the same fallback to all disks.
std::string volumesPart(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  if (!snapshot.systemDiskIsFresh(now)) {
    return "?";
  }
  std::vector<DiskVolume> list = DiskVolumes::physical(snapshot.disks);
  if (list.empty()) {
    list = snapshot.disks;
  }
  std::vector<std::string> entries;
  for (const DiskVolume& volume : list) {
    // A volume of 500 GB with 60 GB free is 0.88 * 20 = 17.6 and gives step 17. The flag records
    // separately whether free space is below the tight limit, which can change within one step.
    entries.push_back(volume.id() + ":" +
                      steps(std::max(0.0, volume.total - volume.free), volume.total, 20) + ":" +
                      (volume.free < HealthThresholds::tightFreeBytes ? "true" : "false"));
  }
  // Sorted so that the same volumes listed in another order give the same text and do not discard
  // the assistant's findings.
  std::sort(entries.begin(), entries.end());
  std::string joined;
  for (const std::string& entry : entries) {
    joined += (joined.empty() ? "" : ",") + entry;
  }
  return joined;
}

std::string topProcessPart(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  if (!snapshot.cpuIsFresh(now) || snapshot.topCPU.empty()) {
    return {};
  }
  const TopProcess& top = snapshot.topCPU.front();
  // The pid is exact and the usage is cut to tens: 87 percent gives 8.
  return std::to_string(top.pid) + ":" + std::to_string(saturatingInt64(top.usage / 10));
}

}  // namespace

// Combines the state word with whichever counts are above zero. The counts come from the caller
// and are not checked against findings.
std::string statusSummaryLine(const std::vector<DiagnosticFinding>& findings, std::int64_t high,
                              std::int64_t warn, Localizer& localizer) {
  const std::string word = localizer.string(stateWordKey(findings, high));
  if (high > 0 && warn > 0) {
    return localizer.format("status.summary.priority_warn", {word, high, warn});
  }
  if (high > 0) {
    return localizer.format("status.summary.priority", {word, high});
  }
  if (warn > 0) {
    return localizer.format("status.summary.warn", {word, warn});
  }
  // Without urgent findings the word stands alone, except that ok is replaced by a full sentence.
  // The comparison is between localized texts, so another key with the same wording would be
  // replaced too.
  return word == localizer.string("status.ok") ? localizer.string("status.summary.ok") : word;
}

std::string evidenceFingerprint(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  return processorPart(snapshot, now) + "|" + memoryPart(snapshot, now) + "|" +
         volumesPart(snapshot, now) + "|" + topProcessPart(snapshot, now);
}

// Turns "a|b|c|d" into "b|c". Searching from both ends keeps a "|" inside a volume id from cutting
// the result short. Text with fewer than two separators, such as the empty fingerprint of a report
// never built, is returned whole. The result is a view into the argument, which must outlive it.
std::string_view stableEvidence(std::string_view fingerprint) {
  const std::size_t first = fingerprint.find('|');
  const std::size_t last = fingerprint.rfind('|');
  if (first == std::string_view::npos || last == first) {
    return fingerprint;
  }
  return fingerprint.substr(first + 1, last - first - 1);
}

std::string_view severityKey(FindingSeverity severity) {
  // Info leaves the switch for the return below, which also covers a value outside the
  // enumeration; kindKey treats ok the same way.
  switch (severity) {
    case FindingSeverity::info:
      break;
    case FindingSeverity::warn:
      return textKey("finding.sev.warn");
    case FindingSeverity::high:
      return textKey("finding.sev.high");
  }
  return textKey("finding.sev.info");
}

std::string_view kindKey(FindingKind kind) {
  switch (kind) {
    case FindingKind::monitor:
      return textKey("finding.kind.monitor");
    case FindingKind::cleanup:
      return textKey("finding.kind.cleanup");
    case FindingKind::software:
      return textKey("finding.kind.software");
    case FindingKind::ok:
      break;
  }
  return textKey("finding.kind.ok");
}

// Combines two sources: the monitor text comes from the snapshot passed in, everything else from
// the report, which may be older. The fixed phrases are Chinese in every interface language, while
// severity and kind labels are localized.
std::string contextText(const DiagnosticReport& report, const MonitorSnapshot& snapshot,
                        const DiagnosticEnvironment& environment) {
  Localizer& localizer = environment.localizer;
  std::vector<std::string> lines;
  lines.push_back(AIClient::monitorSnapshotTextSync(snapshot, environment.clock.now()));
  lines.push_back("可清理粗算（缓存/日志等可再生；不含大体积应用数据盘点）：" +
                  DiagnosticText::fileBytes(report.junkBytes));
  // Tells the assistant that the volume above is only a lower bound and does not prove that there
  // is no junk.
  if (report.cleanupIsPartial) {
    lines.emplace_back("清理盘点未完成：以上体积仅为下限，不能据此判断无垃圾或空间正常。");
  }
  if (!report.largeApps.empty()) {
    std::string apps = "大体积应用：";
    for (std::size_t index = 0; index < report.largeApps.size(); ++index) {
      apps += (index == 0 ? "" : "；") + report.largeApps[index].name + " " +
              DiagnosticText::fileBytes(report.largeApps[index].bytes);
    }
    lines.push_back(std::move(apps));
  }
  lines.emplace_back("规则发现：");
  // Cuts in display order, so the entries lost beyond the limit are those at the end of the
  // report's list.
  const std::size_t listed = std::min(report.findings.size(), contextFindingLimit);
  for (std::size_t index = 0; index < listed; ++index) {
    const DiagnosticFinding& finding = report.findings[index];
    lines.push_back("- [" + localizer.string(severityKey(finding.severity)) + "/" +
                    localizer.string(kindKey(finding.kind)) + "] " + finding.title + "：" +
                    finding.detail);
  }
  std::string text;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    // The line break goes before each line but the first, so the text does not end in one.
    text += (index == 0 ? "" : "\n") + lines[index];
  }
  return text;
}

}  // namespace corvane::DiagnosticScanEngine

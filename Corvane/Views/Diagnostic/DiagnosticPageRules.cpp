/*
 * Turns a report, a snapshot and a score into text keys, localized lines and ordered cards.
 * Nothing is kept between calls, and the caller passes the time, so a set of freshness checks can
 * share one moment. The score bands appear in both the verdict and the tint and have to move
 * together. The summary line falls back on the verdict, while grouping ranks cards by severity and
 * then by one fixed order of kinds.
 */
#include "Views/Diagnostic/DiagnosticPageRules.hpp"

#include <algorithm>
#include <array>

#include <MonitorKit/Disks/DiskVolumeChoice.hpp>

#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Services/AI/AIClient.hpp"

namespace corvane::DiagnosticPageRules {
namespace {

// Used twice: grouping walks this list to build the cards, and the rank breaks ties between them.
// A kind left out here would lose its findings from the page.
constexpr std::array<FindingKind, 4> kindOrder = {FindingKind::monitor, FindingKind::cleanup,
                                                  FindingKind::software, FindingKind::ok};

// A kind that is not listed gets the end position, 4, and so ranks after the listed ones.
std::size_t kindRank(FindingKind kind) {
  return static_cast<std::size_t>(std::find(kindOrder.begin(), kindOrder.end(), kind) -
                                  kindOrder.begin());
}

// Relies on severities comparing from mild to severe. An empty group would count as info.
FindingSeverity highestSeverity(const FindingGroup& group) {
  FindingSeverity highest = FindingSeverity::info;
  for (const DiagnosticFinding& finding : group.items) {
    highest = std::max(highest, finding.severity);
  }
  return highest;
}

}  // namespace

std::string_view statusKey(std::optional<std::int64_t> total) {
  if (!total) {
    return "diag.status.incomplete";
  }
  // The bands are tested from the top down, so each test needs only its lower bound: 70 fails 85,
  // passes 65 and is "ok".
  if (*total >= 85) {
    return "diag.status.good";
  }
  if (*total >= 65) {
    return "diag.status.ok";
  }
  if (*total >= 40) {
    return "diag.status.tight";
  }
  return "diag.status.attention";
}

Tint tint(std::optional<std::int64_t> total) {
  if (!total) {
    return Tint::secondary;
  }
  if (*total >= 85) {
    return Tint::success;
  }
  // One warning tint covers two verdicts, 65 to 84 and 40 to 64; 39 is the first total shown as
  // danger.
  return *total >= 40 ? Tint::warning : Tint::danger;
}

std::string_view scoreBasisKey(const DiagnosticReport& report, const MonitorSnapshot& snapshot,
                               const DiagnosticScoreBreakdown& breakdown, Clock::WallTime now) {
  // The order decides when several reasons hold: a partial cleanup is named even if the total is
  // missing too.
  if (report.cleanupIsPartial) {
    return "diag.find.cleanup_partial_detail";
  }
  if (!snapshot.systemDiskIsFresh(now)) {
    return "diag.find.storage_unknown_detail";
  }
  if (!breakdown.total) {
    return "diag.find.metrics_unknown_detail";
  }
  return breakdown.includesCleanupScan ? "diag.score.meta_full" : "diag.score.meta_partial";
}

std::vector<std::string> liveHints(const MonitorSnapshot& snapshot, const DiagnosticReport& report,
                                   Clock::WallTime now, Localizer& localizer) {
  std::vector<std::string> hints;
  // Freshness is tested before the value, so an old reading raises no load hint. The limit is
  // strict: exactly 0.7 gives none.
  if (snapshot.cpuIsFresh(now) && snapshot.cpu && snapshot.cpu->totalUsage > 0.7) {
    hints.push_back(localizer.string("diag.live.cpu"));
  }
  if (snapshot.ramIsFresh(now) && snapshot.ram) {
    const MemoryPressure pressure = snapshot.ram->pressure.value;
    if (pressure == MemoryPressure::warning || pressure == MemoryPressure::critical) {
      hints.push_back(
          localizer.format("diag.live.ram_pressure", {localizedTitle(pressure, localizer)}));
    }
  }
  for (const DiskVolume& volume : DiskVolumes::physical(snapshot.disks)) {
    // Keeps a zero or negative total out of the division below; the negated form would also skip a
    // NaN.
    if (!(volume.total > 0)) {
      continue;
    }
    // Clamped at zero for a volume reporting more free than total space. With 500 total and 60
    // free, 440 are used, and 0.88 passes the 0.85 limit.
    const double used = std::max(volume.total - volume.free, 0.0);
    if (used / volume.total > 0.85) {
      hints.push_back(localizer.format("diag.live.disk",
                                       {volume.name, localizedTitle(volume.kind, localizer)}));
    }
  }
  if (!snapshot.hasFreshCoreMetrics(now)) {
    hints.push_back(localizer.string("diag.find.metrics_unknown"));
  }
  if (!snapshot.systemDiskIsFresh(now)) {
    hints.push_back(localizer.string("diag.find.storage_unknown"));
  }
  // The calm line needs both a complete cleanup and no earlier hint. Either way the list ends up
  // with at least one entry.
  if (report.cleanupIsPartial) {
    hints.push_back(localizer.string("diag.find.cleanup_partial"));
  } else if (hints.empty()) {
    hints.push_back(localizer.string("diag.live.calm"));
  }
  return hints;
}

std::vector<FindingGroup> groupedFindings(const std::vector<DiagnosticFinding>& findings) {
  std::vector<FindingGroup> groups;
  for (const FindingKind kind : kindOrder) {
    FindingGroup group{kind, {}};
    std::copy_if(findings.begin(), findings.end(), std::back_inserter(group.items),
                 [kind](const DiagnosticFinding& finding) { return finding.kind == kind; });
    if (!group.items.empty()) {
      groups.push_back(std::move(group));
    }
  }
  // Severity outranks kind: a monitor card with only info findings goes below a cleanup card
  // holding one more severe finding. The rank decides only between equal severities.
  std::stable_sort(groups.begin(), groups.end(), [](const FindingGroup& a, const FindingGroup& b) {
    const FindingSeverity first = highestSeverity(a);
    const FindingSeverity second = highestSeverity(b);
    if (first != second) {
      return first > second;
    }
    return kindRank(a.kind) < kindRank(b.kind);
  });
  return groups;
}

std::string summaryLine(const DiagnosticReport& report, bool isScanning,
                        std::optional<std::int64_t> total, Localizer& localizer) {
  // Only the first scan shows the scanning text; during a rescan the line keeps describing the
  // previous report.
  if (isScanning && !report.wasScanned()) {
    return localizer.string("common.scanning");
  }
  const auto count = std::count_if(
      report.findings.begin(), report.findings.end(),
      [](const DiagnosticFinding& finding) { return finding.kind != FindingKind::ok; });
  if (count > 0) {
    return localizer.formatCounted("workbench.diagnosis_count", count,
                                   {static_cast<std::int64_t>(count)});
  }
  return localizer.string(statusKey(total));
}

std::vector<RowAction> secondaryActions(const DiagnosticFinding& finding) {
  // Both optionals are tested before they are dereferenced, and an action equal to the primary one
  // is dropped so the row doesn't offer it twice.
  if (!finding.secondaryAction || !finding.secondaryActionTitle ||
      *finding.secondaryAction == finding.action) {
    return {};
  }
  return {RowAction{*finding.secondaryActionTitle, *finding.secondaryAction}};
}

std::string copyText(const DiagnosticFinding& finding) {
  std::string text;
  for (const std::optional<std::string>& part :
       {std::optional(finding.title), finding.metric, std::optional(finding.detail)}) {
    if (!part || part->empty()) {
      continue;
    }
    // The separator waits until some text exists, so a skipped part leaves no stray one: title
    // "Disk", no metric and detail "Low space" give "Disk · Low space".
    if (!text.empty()) {
      text += " \u00b7 ";
    }
    text += *part;
  }
  return text;
}

bool aiConfigured(const AISettings& settings) {
  // The endpoint is resolved last, only for settings that are enabled and not off.
  return settings.enabled && settings.mode != AISettings::Mode::off &&
         AIClient::resolveEndpoint(settings).has_value();
}

std::string findingKindTitleKey(FindingKind kind) {
  // The raw value is part of the key, so changing it also changes which text is looked up.
  return "finding.kind." + std::string(rawValue(kind));
}

}  // namespace corvane::DiagnosticPageRules

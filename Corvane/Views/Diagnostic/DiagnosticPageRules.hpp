// What the health page computes from the published report, the live snapshot and the score: the
// verdict and its tint, what the score rests on, the live hints, the findings grouped into cards,
// the summary line, a finding's secondary action and its copy text. Pure functions; the texts are
// taken from the localizer given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AISettings.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"
#include "Services/Diagnostic/DiagnosticScoreBreakdown.hpp"

namespace corvane::DiagnosticPageRules {

// The colour of a score band, named after the theme's tokens.
enum class Tint { secondary, success, warning, danger };

// The verdict's key for a total: none "diag.status.incomplete", 85 and up "diag.status.good",
// 65 to 84 "diag.status.ok", 40 to 64 "diag.status.tight", below 40 "diag.status.attention".
[[nodiscard]] std::string_view statusKey(std::optional<std::int64_t> total);
[[nodiscard]] Tint tint(std::optional<std::int64_t> total);

// The key of the score card's tooltip: the first of a partial junk measurement, a stale system
// volume, a missing total, a complete junk measurement in the score, and else a partial basis.
[[nodiscard]] std::string_view scoreBasisKey(const DiagnosticReport& report,
                                             const MonitorSnapshot& snapshot,
                                             const DiagnosticScoreBreakdown& breakdown,
                                             Clock::WallTime now);

// The live hint sentences, in order; never empty.
[[nodiscard]] std::vector<std::string> liveHints(const MonitorSnapshot& snapshot,
                                                 const DiagnosticReport& report,
                                                 Clock::WallTime now, Localizer& localizer);

// The text key of a findings card's title: "finding.kind." and the kind's raw value.
[[nodiscard]] std::string findingKindTitleKey(FindingKind kind);

struct FindingGroup {
  FindingKind kind = FindingKind::ok;
  // Report order; never empty.
  std::vector<DiagnosticFinding> items;
};

// The report's findings by kind: a card for each kind that occurs, the card with the most severe
// finding first, equal cards in the order monitor, cleanup, software, ok.
[[nodiscard]] std::vector<FindingGroup> groupedFindings(
    const std::vector<DiagnosticFinding>& findings);

// The page's summary line: "common.scanning" while the first scan runs, else the number of
// findings that are not all-clear ones, else the verdict.
[[nodiscard]] std::string summaryLine(const DiagnosticReport& report, bool isScanning,
                                      std::optional<std::int64_t> total, Localizer& localizer);

struct RowAction {
  std::string title;
  FindingAction action = FindingAction::none;
  friend bool operator==(const RowAction&, const RowAction&) = default;
};

// None, or the finding's secondary action when it has a title and differs from the primary one.
[[nodiscard]] std::vector<RowAction> secondaryActions(const DiagnosticFinding& finding);

// Title, metric and detail, leaving out the absent and empty ones, joined with " · ".
[[nodiscard]] std::string copyText(const DiagnosticFinding& finding);

// The assistant may be offered: enabled, not off, and its settings give an endpoint.
[[nodiscard]] bool aiConfigured(const AISettings& settings);

}  // namespace corvane::DiagnosticPageRules

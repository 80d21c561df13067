// Turns the evidence of a health scan into a report: fixed thresholds over one monitor snapshot,
// the junk and Trash totals the scan measured and the installed applications, each rule that
// fires adding one finding with finished texts in the interface language. Also the renderings
// that belong to a report: its status line, the fingerprint of its monitor evidence and the
// context text the assistant receives. Keeps no state; call from the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <MonitorKit/Service/MonitorSnapshot.hpp>

#include "Services/Diagnostic/DiagnosticEnvironment.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"

namespace corvane::DiagnosticScanEngine {

// The process rule's threshold and the level from which its finding is high, in percent of one
// processor core.
inline constexpr double busyProcessPercent = 70;
inline constexpr double busyProcessHighPercent = 85;
// Findings the assistant proposed carry this prefix in their identifier.
inline constexpr std::string_view assistantFindingPrefix = "ai-";
// The context text lists this many findings at most.
inline constexpr std::size_t contextFindingLimit = 12;

// Runs every rule with `now` judging freshness and stamps the report with the environment's
// clock. Never fails and never returns a report without findings: with nothing found it holds
// the all-clear finding alone.
[[nodiscard]] DiagnosticReport buildReport(const MonitorSnapshot& snapshot, std::uint64_t junkBytes,
                                           std::uint64_t trashBytes,
                                           const std::vector<InstalledApp>& apps,
                                           bool appSizesAvailable, bool cleanupIsPartial,
                                           Clock::WallTime now,
                                           const DiagnosticEnvironment& environment = {});

// `report` re-derived from a newer snapshot: its scan time, junk and Trash totals and partial
// flag stay, application findings go. The assistant's narrative and findings stay only when
// `preserveAI` holds, the new evidence is complete, the measurement was not partial and the
// memory and volume parts of the fingerprint are unchanged (processor and top-process parts
// move within seconds and do not count).
[[nodiscard]] DiagnosticReport refreshReport(const DiagnosticReport& report,
                                             const MonitorSnapshot& snapshot,
                                             const std::vector<InstalledApp>& apps, bool preserveAI,
                                             Clock::WallTime now,
                                             const DiagnosticEnvironment& environment = {});

// One localized line naming the machine's state in a word and counting the urgent findings;
// `high` and `warn` are the numbers of high and warn findings.
[[nodiscard]] std::string statusSummaryLine(const std::vector<DiagnosticFinding>& findings,
                                            std::int64_t high, std::int64_t warn,
                                            Localizer& localizer = Localizer::shared());

// "cpu|memory|volumes|top process" as of `now`, coarse enough that small fluctuations leave it
// alone: processor in 5 % steps, memory pressure, swap availability and 10 % steps, each volume
// in 5 % steps with its under-25-GB flag, and the busiest process with its usage in tens. A part
// without fresh evidence is "?" (the last one empty).
[[nodiscard]] std::string evidenceFingerprint(const MonitorSnapshot& snapshot, Clock::WallTime now);

// The part of a fingerprint that decides whether the assistant's findings still apply: the
// memory and volume parts, between the first and the last "|".
[[nodiscard]] std::string_view stableEvidence(std::string_view fingerprint);

// The plain-text account of a report that the assistant receives: the monitor text, the junk
// estimate, the partial-measurement warning, the largest applications and the first twelve
// findings, one per line.
[[nodiscard]] std::string contextText(const DiagnosticReport& report,
                                      const MonitorSnapshot& snapshot,
                                      const DiagnosticEnvironment& environment = {});

// The interface-text keys of a severity ("finding.sev.info") and of a kind ("finding.kind.ok").
[[nodiscard]] std::string_view severityKey(FindingSeverity severity);
[[nodiscard]] std::string_view kindKey(FindingKind kind);

}  // namespace corvane::DiagnosticScanEngine

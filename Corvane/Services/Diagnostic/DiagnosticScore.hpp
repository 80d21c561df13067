// Rates the machine from the live monitor snapshot and, when the last health scan supplied them,
// the junk and Trash sizes: fixed deductions per domain, recomputed at every draw. Keeps no
// state; call from the main thread.
#pragma once

#include <optional>

#include <MonitorKit/Service/MonitorSnapshot.hpp>

#include "Services/Diagnostic/DiagnosticEnvironment.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"
#include "Services/Diagnostic/DiagnosticScoreBreakdown.hpp"

namespace corvane::DiagnosticScore {

// The breakdown as of `now`. Deterministic for given inputs apart from the running-application
// look-up of the busy-process deduction. Junk deductions count only the junk outside the Trash,
// which has deductions of its own.
[[nodiscard]] DiagnosticScoreBreakdown evaluate(
    const MonitorSnapshot& snapshot, const std::optional<DiagnosticScoreCleanupInput>& cleanup,
    Clock::WallTime now, const DiagnosticEnvironment& environment = {});

// `evaluate` at the environment clock's time, with the report's junk and Trash when the caller
// holds a fresh scan result or the report was partial, and never for a report never scanned.
[[nodiscard]] DiagnosticScoreBreakdown evaluateLive(const MonitorSnapshot& snapshot,
                                                    const DiagnosticReport& report,
                                                    bool hasFreshScan,
                                                    const DiagnosticEnvironment& environment = {});

}  // namespace corvane::DiagnosticScore

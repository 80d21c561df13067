// The result of one health scan: the findings in display order, the evidence totals the scan
// measured, a one-line summary and the state of the evidence. Every consumer of the health result
// (scan service, score, stored scan, health page, menu bar panel, pet, assistant chat) reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/Clock.hpp>

#include "Services/Diagnostic/DiagnosticFinding.hpp"

namespace corvane {

// One of the largest installed applications, with its own bytes plus its related data.
struct DiagnosticLargeApp {
  std::string name;
  std::uint64_t bytes = 0;

  friend bool operator==(const DiagnosticLargeApp&, const DiagnosticLargeApp&) = default;
};

// A plain value; copying a report copies its findings. It has no equality of its own.
struct DiagnosticReport {
  // Rule findings most severe first, preceded by the assistant's when a report carries them. A
  // report built by the rules is never without findings.
  std::vector<DiagnosticFinding> findings;
  // When the evidence was gathered; MonitorKit's distantPast for a report never scanned.
  Clock::WallTime scannedAt = distantPast;
  // Junk found by the scan, the Trash included, and the Trash alone.
  std::uint64_t junkBytes = 0;
  std::uint64_t trashBytes = 0;
  // At most five, largest first; empty when the scan had no application sizes.
  std::vector<DiagnosticLargeApp> largeApps;
  // Finished, localized.
  std::string summaryLine;
  std::optional<std::string> aiNarrative;
  // The junk measurement missed a category: junkBytes and trashBytes are lower bounds.
  bool cleanupIsPartial = false;
  // Processor, memory and system volume evidence were fresh and complete when it was built.
  bool monitorEvidenceIsComplete = false;
  // A coarse record of the monitor evidence (DiagnosticScanEngine::evidenceFingerprint).
  std::string monitorEvidenceFingerprint;

  // The number of findings of severity high, and of warn.
  [[nodiscard]] std::int64_t highCount() const;
  [[nodiscard]] std::int64_t warnCount() const;
  // Whether the report comes from a scan at all.
  [[nodiscard]] bool wasScanned() const { return scannedAt != distantPast; }
};

}  // namespace corvane

/*
 * Counts a report's findings by severity on each call; no count is stored, so the numbers follow
 * whatever the findings list holds, including after a refresh replaces it.
 */
#include "Services/Diagnostic/DiagnosticReport.hpp"

#include <algorithm>

namespace corvane {
namespace {

std::int64_t countOf(const std::vector<DiagnosticFinding>& findings, FindingSeverity severity) {
  return std::count_if(
      findings.begin(), findings.end(),
      [severity](const DiagnosticFinding& finding) { return finding.severity == severity; });
}

}  // namespace

std::int64_t DiagnosticReport::highCount() const {
  return countOf(findings, FindingSeverity::high);
}

std::int64_t DiagnosticReport::warnCount() const {
  return countOf(findings, FindingSeverity::warn);
}

}  // namespace corvane

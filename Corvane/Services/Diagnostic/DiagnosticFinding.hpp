// One finding of a health scan, as every consumer of the health result reads it: the area it
// belongs to, how severe it is, the actions its row offers and, for process and application
// findings, which process or application it is about.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

// The area of a finding. Where kinds are ordered they are ordered by raw value text.
enum class FindingKind { monitor, cleanup, software, ok };

template <>
struct RawValues<FindingKind> {
  static constexpr std::array<std::string_view, 4> values = {"monitor", "cleanup", "software",
                                                             "ok"};
};

// Ordered info < warn < high (the built-in order of the cases); its raw value is 0, 1 or 2.
enum class FindingSeverity : int { info = 0, warn = 1, high = 2 };

[[nodiscard]] constexpr int rawValue(FindingSeverity severity) {
  return static_cast<int>(severity);
}

// The case of an integer raw value; nothing outside 0 to 2.
[[nodiscard]] constexpr std::optional<FindingSeverity> findingSeverityFromRaw(int raw) {
  if (raw < 0 || raw > 2) {
    return std::nullopt;
  }
  return static_cast<FindingSeverity>(raw);
}

// What a finding row offers to do.
enum class FindingAction {
  openMonitor,
  openCleanupAndScan,
  openSoftware,
  quitProcess,
  openVavavo,
  none
};

template <>
struct RawValues<FindingAction> {
  static constexpr std::array<std::string_view, 6> values = {
      "openMonitor", "openCleanupAndScan", "openSoftware", "quitProcess", "openVavavo", "none"};
};

// Identified by `id`, unique within one report; equal when every field is.
struct DiagnosticFinding {
  // Rule findings use fixed identifiers ("cpu-high", "proc-" + a process number, "trash-bin");
  // findings the assistant proposed begin with "ai-".
  std::string id;
  FindingKind kind = FindingKind::ok;
  FindingSeverity severity = FindingSeverity::info;
  // Finished, localized texts.
  std::string title;
  std::string detail;
  // A short measured value shown with the title, when the finding has one number.
  std::optional<std::string> metric;
  FindingAction action = FindingAction::none;
  std::string actionTitle;
  std::optional<FindingAction> secondaryAction;
  std::optional<std::string> secondaryActionTitle;
  // The process a process finding is about.
  std::optional<std::int64_t> processPID;
  std::optional<std::string> processName;
  // The application bundle an application finding is about.
  std::optional<std::string> appPath;
  std::optional<std::string> appBundleID;

  friend bool operator==(const DiagnosticFinding&, const DiagnosticFinding&) = default;
};

}  // namespace corvane

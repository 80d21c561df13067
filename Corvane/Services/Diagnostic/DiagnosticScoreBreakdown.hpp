// The live health score as the health page and the menu bar panel show it: a total and three
// domain scores (100 minus their deductions; none where the domain's evidence is missing or
// stale) and the deductions that lowered them, each with a reason key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

// Why a deduction is made, in the order of the deduction table; the raw values are the reason
// keys ("disk_high", "cpu_hog", …).
enum class DiagnosticScoreReason {
  diskHigh,
  diskWarn,
  ramWarn,
  ramCritical,
  cpuHigh,
  cpuWarn,
  cpuHog,
  junkHigh,
  junkWarn,
  trashHigh,
  trashWarn
};

template <>
struct RawValues<DiagnosticScoreReason> {
  static constexpr std::array<std::string_view, 11> values = {
      "disk_high", "disk_warn", "ram_warn",  "ram_critical", "cpu_high",  "cpu_warn",
      "cpu_hog",   "junk_high", "junk_warn", "trash_high",   "trash_warn"};
};

// "diag.score.reason." + `reasonKey`: the key of the text the menu bar panel shows for a reason.
[[nodiscard]] std::string reasonTextKey(std::string_view reasonKey);

struct DiagnosticScoreDeduction {
  enum class Domain { load, space, memory };

  Domain domain = Domain::load;
  // Always positive.
  std::int64_t points = 0;
  // A `DiagnosticScoreReason`'s raw value; shown as the text of `reasonTextKey`.
  std::string reasonKey;

  // Domain raw value, "-", reason key, "-", points: "space-disk_high-35".
  [[nodiscard]] std::string id() const;

  friend bool operator==(const DiagnosticScoreDeduction&,
                         const DiagnosticScoreDeduction&) = default;
};

template <>
struct RawValues<DiagnosticScoreDeduction::Domain> {
  static constexpr std::array<std::string_view, 3> values = {"load", "space", "memory"};
};

struct DiagnosticScoreBreakdown {
  // None unless all three domain scores exist.
  std::optional<std::int64_t> total;
  std::optional<std::int64_t> loadScore;
  std::optional<std::int64_t> spaceScore;
  std::optional<std::int64_t> memoryScore;
  // Junk and Trash sizes of a complete cleanup measurement took part.
  bool includesCleanupScan = false;
  // Largest first; equal points keep the order in which they were made.
  std::vector<DiagnosticScoreDeduction> deductions;

  // The reason keys of the two largest deductions (fewer when fewer exist).
  [[nodiscard]] std::vector<std::string> topReasonKeys() const;

  friend bool operator==(const DiagnosticScoreBreakdown&,
                         const DiagnosticScoreBreakdown&) = default;
};

// The junk and Trash evidence of the last health scan.
struct DiagnosticScoreCleanupInput {
  // The Trash included, as the scan measures it.
  std::uint64_t junkBytes = 0;
  std::uint64_t trashBytes = 0;
  bool isPartial = false;

  friend bool operator==(const DiagnosticScoreCleanupInput&,
                         const DiagnosticScoreCleanupInput&) = default;
};

}  // namespace corvane

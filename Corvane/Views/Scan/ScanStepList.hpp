// What the scan workbench's step list shows for a journey: one row per stage (the planned stages
// while the journey has none yet), each with its title, symbol, state and count line. Derived
// afresh from the journey on every change; the list never changes the journey.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Localization/L10n.hpp"
#include "Services/Artwork/ScanJourneyValue.hpp"
#include "Views/Scan/CVScanStepLine.hpp"

namespace corvane::ScanStepList {

enum class RowState { waiting, reading, done, partial };

struct Row {
  std::string id;
  std::string title;
  std::string symbol;
  // The stage is the journey's active one while it runs.
  bool current = false;
  RowState state = RowState::waiting;
  bool completed = false;
  bool partial = false;
  std::optional<std::int64_t> count;
  // "scan.stage_count" filled with the count, when there is one.
  std::string countText;
  // Reading while current; else the count, or the partial note, once completed.
  CVScanStepLine::Line secondLine = CVScanStepLine::Line::None;
  // "scan.state.reading", the count text or "scan.state.partial"; empty for no line.
  std::string secondLineText;
  // Title, state and count, joined by ", ".
  std::string accessibilityLabel;

  friend bool operator==(const Row&, const Row&) = default;
};

// "scan.state.waiting", "scan.state.reading", "scan.state.done", "scan.state.partial".
[[nodiscard]] std::string stateKey(RowState state);

// The symbol of a stage: its id without "scan.stage." looked up in a fixed table, "doc" when the
// table has no entry.
[[nodiscard]] std::string_view stageSymbol(std::string_view stageID);

// The rows for `journey`, or for a fresh journey of `plannedStages` when it has no stages.
[[nodiscard]] std::vector<Row> rows(const ScanJourneyValue& journey,
                                    const std::vector<std::string>& plannedStages,
                                    Localizer& localizer = Localizer::shared());

}  // namespace corvane::ScanStepList

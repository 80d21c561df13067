/*
 * Turns a journey value into the rows of the step list. Each stage is looked up for its title and
 * symbol, then its flags and the journey's active id decide its state, second line and spoken
 * label. The state is worked out first because the text keys follow from it. Nothing is kept
 * between calls, so the same journey, planned stages and localizer language give the same rows.
 */
#include "Views/Scan/ScanStepList.hpp"

#include <array>
#include <utility>

#include "Foundation/Localization/ScanProgressL10n.hpp"
#include "Foundation/Symbols/SymbolCatalog.hpp"

namespace corvane::ScanStepList {
namespace {

constexpr std::string_view stagePrefix = "scan.stage.";

// Searched from the top with exact, case-sensitive keys that carry no stage prefix. The array size
// is part of the type, so adding an entry means raising the 28 as well.
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> stageSymbols = {{
    {"userCache", symbolName("shippingbox")},
    {"appData", symbolName("shippingbox")},
    {"userLogs", symbolName("doc.text")},
    {"systemLogs", symbolName("doc.text")},
    {"browsers", symbolName("safari")},
    {"xcode", symbolName("hammer")},
    {"brew", symbolName("terminal")},
    {"npm", symbolName("terminal")},
    {"node", symbolName("terminal")},
    {"uv", symbolName("terminal")},
    {"cliData", symbolName("terminal")},
    {"manual", symbolName("terminal")},
    {"aiApps", symbolName("cpu")},
    {"models", symbolName("cpu")},
    {"docker", symbolName("cube.box")},
    {"wallpaper", symbolName("photo")},
    {"installerPackages", symbolName("shippingbox.fill")},
    {"largeAppData", symbolName("folder")},
    {"file_metadata", symbolName("folder")},
    {"orphans", symbolName("doc.badge.gearshape")},
    {"temp", symbolName("clock")},
    {"trash", symbolName("trash")},
    {"conversations", symbolName("bubble.left.and.bubble.right")},
    {"worktrees", symbolName("arrow.triangle.branch")},
    {"apps", symbolName("square.grid.2x2")},
    {"app_sizes", symbolName("internaldrive")},
    {"space_map", symbolName("internaldrive")},
    {"verify", symbolName("checkmark.shield")},
}};

constexpr std::string_view fallbackSymbol = symbolName("doc");

// Removes every occurrence of the prefix, not just a leading one: "scan.stage.xcode" gives "xcode"
// and "a.scan.stage.b" gives "a.b".
std::string withoutStagePrefix(std::string_view id) {
  std::string result;
  while (!id.empty()) {
    const std::size_t found = id.find(stagePrefix);
    // When the prefix is not found, the length is npos and this takes the whole remainder before
    // the loop ends.
    result += id.substr(0, found);
    if (found == std::string_view::npos) {
      break;
    }
    id.remove_prefix(found + stagePrefix.size());
  }
  return result;
}

// Completion outranks being current, and the partial flag has no effect until the stage is
// completed.
RowState stateOf(const ScanJourney::Stage& stage, bool current) {
  if (stage.completed) {
    return stage.partial ? RowState::partial : RowState::done;
  }
  return current ? RowState::reading : RowState::waiting;
}

}  // namespace

std::string stateKey(RowState state) {
  switch (state) {
    case RowState::reading:
      return std::string(textKey("scan.state.reading"));
    case RowState::done:
      return std::string(textKey("scan.state.done"));
    case RowState::partial:
      return std::string(textKey("scan.state.partial"));
    // Waiting leaves the switch for the final return, which also gives the function a result on
    // every path.
    case RowState::waiting:
      break;
  }
  return std::string(textKey("scan.state.waiting"));
}

// The returned view points at constant table data, not at the local key, so it stays valid after
// the call.
std::string_view stageSymbol(std::string_view stageID) {
  const std::string key = withoutStagePrefix(stageID);
  for (const auto& [id, symbol] : stageSymbols) {
    if (id == key) {
      return symbol;
    }
  }
  return fallbackSymbol;
}

std::vector<Row> rows(const ScanJourneyValue& journey,
                      const std::vector<std::string>& plannedStages, Localizer& localizer) {
  ScanJourneyValue shown = journey;
  if (shown.stages.empty()) {
    // Replaces the whole copy, including status, active id and start time, so the checks below see
    // the fresh journey and not the one passed in.
    shown = ScanJourneyValue::from(ScanJourney(plannedStages));
  }
  const bool running = shown.status == ScanJourney::Status::running;
  std::vector<Row> result;
  result.reserve(shown.stages.size());
  for (const ScanJourney::Stage& stage : shown.stages) {
    Row row;
    row.id = stage.id;
    row.title = ScanProgressL10n::localize(stage.id, localizer);
    row.symbol = std::string(stageSymbol(stage.id));
    // Both conditions matter: an active id left over after the run ends marks no row, and an
    // absent one equals no stage id.
    row.current = running && shown.activeID == stage.id;
    row.state = stateOf(stage, row.current);
    row.completed = stage.completed;
    row.partial = stage.partial;
    row.count = stage.count;
    if (stage.count) {
      row.countText = localizer.format(textKey("scan.stage_count"), {*stage.count});
    }
    // The label names the state even for waiting rows, which have no second line. A count is added
    // whenever present, completed or not.
    row.accessibilityLabel = row.title + ", " + localizer.string(stateKey(row.state));
    if (stage.count) {
      row.accessibilityLabel += ", " + row.countText;
    }
    // The order sets the priority. Reading wins over everything, then a completed stage with a
    // count of 12 shows that count even if partial, so the partial note appears only without a
    // count.
    if (row.current) {
      row.secondLine = CVScanStepLine::Line::Reading;
      row.secondLineText = localizer.string(stateKey(RowState::reading));
    } else if (row.completed && row.count) {
      row.secondLine = CVScanStepLine::Line::Count;
      row.secondLineText = row.countText;
    } else if (row.completed && row.partial) {
      row.secondLine = CVScanStepLine::Line::Partial;
      row.secondLineText = localizer.string(stateKey(RowState::partial));
    }
    result.push_back(std::move(row));
  }
  return result;
}

}  // namespace corvane::ScanStepList

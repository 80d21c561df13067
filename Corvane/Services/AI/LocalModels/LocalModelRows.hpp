// What the local model picker shows, computed from the manager's published state and the model
// chosen in the settings: the rows (three recommended sizes first, then the other installed
// models), each row's facts and the one control that fits it, the line for an active model that
// no row shows, and the texts of sizes and progress.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/LocalModels/OllamaModelManager.hpp"

namespace corvane {

struct LocalModelChoice {
  // As the server knows it.
  std::string name;
  // Shown verbatim.
  std::string title;
  // Shown while the model is not installed; empty for installed-only rows.
  std::string approximateSize;

  bool operator==(const LocalModelChoice&) const = default;
};

struct LocalModelRow {
  enum class Control {
    // The stage title and a cancel button.
    progress,
    // The "in use" label.
    inUse,
    // A use, retry or download button.
    button
  };

  LocalModelChoice choice;
  std::optional<std::string> installedName;
  bool isSelected = false;
  bool isActive = false;
  bool isFailed = false;
  Control control = Control::button;
  // The button's title key, and whether it may be pressed.
  std::string buttonKey;
  bool buttonEnabled = false;
  // The title, ", " and "use" or "download and use" (also for the retry title).
  std::string accessibilityLabel;
  std::string sizeText;
  // What the button hands to the settings page.
  std::string nameToSelect;

  bool operator==(const LocalModelRow&) const = default;
};

namespace LocalModelRows {

[[nodiscard]] const std::vector<LocalModelChoice>& recommended();
// The recommended choices, then every installed model that matches none of them.
[[nodiscard]] std::vector<LocalModelChoice> choices(const OllamaModelManager::State& state);
[[nodiscard]] std::vector<LocalModelRow> rows(const OllamaModelManager::State& state,
                                              std::string_view selectedModel,
                                              Localizer& localizer = Localizer::shared());
// The active model when no row shows it.
[[nodiscard]] std::optional<std::string> unlistedActiveModel(
    const OllamaModelManager::State& state);
// The trimmed custom name when it may be submitted now.
[[nodiscard]] std::optional<std::string> acceptableCustomModel(
    std::string_view typed, const OllamaModelManager::State& state);
// A fraction as a whole percentage in the user's own locale ("42%").
[[nodiscard]] std::string percentText(double fraction);

}  // namespace LocalModelRows
}  // namespace corvane

/*
 * Derives the picker's content afresh from a state snapshot on each call and stores nothing but
 * the fixed table of recommended models. The list of choices is the base: the rows are built from
 * it, and the check for an unlisted active model searches the same list, so the two cannot
 * disagree about what is shown. Model names are compared through the endpoint's matching rule,
 * which treats "demo" and "demo:latest" as one model. Plain equality is used only once the
 * installed spelling is known.
 */
#include "Services/AI/LocalModels/LocalModelRows.hpp"

#include <algorithm>
#include <memory>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <PlatformKit/Text.hpp>

#include "Foundation/Format/Format.hpp"

namespace corvane::LocalModelRows {
namespace {

bool matchesAny(const std::optional<std::string>& name, std::string_view other) {
  return name && OllamaEndpoint::matches(*name, other);
}

// Prefers the real size of the installed model. If the state gives none, the approximate text is
// used, which is empty for a row that exists only because the model is installed.
std::string sizeText(const LocalModelChoice& choice, const std::optional<std::string>& installed,
                     const OllamaModelManager::State& state) {
  if (!installed) {
    return choice.approximateSize;
  }
  const auto model = std::find_if(
      state.models.begin(), state.models.end(),
      [&installed](const OllamaInstalledModel& entry) { return entry.name == *installed; });
  if (model == state.models.end() || !model->size) {
    return choice.approximateSize;
  }
  return Format::bytes(static_cast<double>(*model->size));
}

// Returns the name as the state spells it, not as asked. `sizeText` relies on that for its exact
// comparison, and the row hands this spelling on when selected.
std::optional<std::string> installedName(const OllamaModelManager::State& state,
                                         std::string_view name) {
  for (const OllamaInstalledModel& model : state.models) {
    if (OllamaEndpoint::matches(model.name, name)) {
      return model.name;
    }
  }
  return std::nullopt;
}

}  // namespace

const std::vector<LocalModelChoice>& recommended() {
  static const std::vector<LocalModelChoice> table = {
      {"qwen3.5:0.8b", "Qwen3.5 \u00B7 0.8B", "\u22481.3 GB"},
      {"qwen3.5:2b", "Qwen3.5 \u00B7 2B", "\u22483 GB"},
      {"qwen3.5:4b", "Qwen3.5 \u00B7 4B", "\u22484 GB"},
  };
  return table;
}

std::vector<LocalModelChoice> choices(const OllamaModelManager::State& state) {
  std::vector<LocalModelChoice> list = recommended();
  for (const OllamaInstalledModel& model : state.models) {
    const bool isRecommended = std::any_of(
        recommended().begin(), recommended().end(),
        [&model](const auto& choice) { return OllamaEndpoint::matches(model.name, choice.name); });
    if (!isRecommended) {
      list.push_back({model.name, model.name, ""});
    }
  }
  return list;
}

std::vector<LocalModelRow> rows(const OllamaModelManager::State& state,
                                std::string_view selectedModel, Localizer& localizer) {
  std::vector<LocalModelRow> result;
  // The temporary list lives until the loop ends, so its elements may be changed and moved from.
  for (LocalModelChoice& choice : choices(state)) {
    LocalModelRow row;
    row.installedName = installedName(state, choice.name);
    const bool installed = row.installedName.has_value();
    row.isSelected =
        OllamaEndpoint::matches(selectedModel, row.installedName.value_or(choice.name));
    row.isActive = matchesAny(state.activeModel, choice.name);
    row.isFailed = matchesAny(state.failedModel, choice.name);
    // Progress wins over everything else, so a selected model that is being worked on shows its
    // stage. A model selected but not installed gets the button, since it cannot be in use yet.
    if (row.isActive) {
      row.control = LocalModelRow::Control::progress;
    } else if (row.isSelected && installed) {
      row.control = LocalModelRow::Control::inUse;
    } else {
      row.control = LocalModelRow::Control::button;
    }
    // Installed is asked first: a model that failed but is installed offers "use", not "retry".
    // The key is set even when the row shows another control.
    row.buttonKey = std::string(installed      ? textKey("settings.local_use")
                                : row.isFailed ? textKey("settings.local_retry_use")
                                               : textKey("settings.local_download_use"));
    // One active model disables the buttons of all rows, not just its own.
    row.buttonEnabled = !state.activeModel;
    row.accessibilityLabel =
        choice.title + ", " +
        localizer.string(installed ? "settings.local_use" : "settings.local_download_use");
    row.sizeText = sizeText(choice, row.installedName, state);
    row.nameToSelect = row.installedName.value_or(choice.name);
    // Must stay after the lines above, which still read the name and title.
    row.choice = std::move(choice);
    result.push_back(std::move(row));
  }
  return result;
}

// Covers a custom model that is active but not yet installed: "demo:1b" is returned while neither
// the table nor the installed list has it, and drops out as soon as the latter does.
std::optional<std::string> unlistedActiveModel(const OllamaModelManager::State& state) {
  if (!state.activeModel) {
    return std::nullopt;
  }
  const auto list = choices(state);
  const bool listed = std::any_of(list.begin(), list.end(), [&state](const auto& choice) {
    return OllamaEndpoint::matches(*state.activeModel, choice.name);
  });
  return listed ? std::nullopt : state.activeModel;
}

std::optional<std::string> acceptableCustomModel(std::string_view typed,
                                                 const OllamaModelManager::State& state) {
  // Trimmed before the check, because a space is not an allowed character: " demo:1b " becomes
  // "demo:1b". Blank input ends up empty and is refused.
  std::string name = Text::trimmingWhitespaceAndNewlines(typed);
  if (state.activeModel || !OllamaEndpoint::validModelName(name)) {
    return std::nullopt;
  }
  return name;
}

std::string percentText(double fraction) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createPercentInstance(icu::Locale::getDefault(), status));
  // Keeps the text within 0 and 100 percent: 1.3 shows as 100%.
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  if (U_FAILURE(status) || !format) {
    // Fallback without ICU, rounding by adding a half: 0.426 gives 43.1, cut to 43.
    return std::to_string(static_cast<int>(clamped * 100 + 0.5)) + "%";
  }
  format->setMaximumFractionDigits(0);
  icu::UnicodeString text;
  format->format(clamped, text);
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

}  // namespace corvane::LocalModelRows

/*
 * Turns the classification of a cleanup item into the title, description and cleaning effect shown
 * for it. explain settles the display name, has ItemExplainer classify the item and passes the
 * kind to keys, which scans a constant table and builds dotted keys from the row it finds. Those
 * keys are then looked up through the caller's localizer, so no state is kept here.
 */
#include "Foundation/Localization/CleanupItemL10n.hpp"

#include <array>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane::CleanupItemL10n {
namespace {

// Where a title comes from: key is a fixed text, filled is a text with the display name put in,
// and name means no title key exists and the display name stands alone.
enum class TitleForm { key, filled, name };

struct KindRow {
  CleanupItemPatternKind kind;
  std::string_view id;
  TitleForm title;
  bool whatTakesName;
};

using Kind = CleanupItemPatternKind;

// The count must match the rows: one too many does not compile, but one too few leaves a zeroed
// row with an empty id that keys would still compare against.
constexpr std::array<KindRow, 21> kindRows = {{
    {Kind::temp, "temp", TitleForm::filled, false},
    {Kind::derivedData, "deriveddata", TitleForm::key, false},
    {Kind::coreSimulator, "sim", TitleForm::key, false},
    {Kind::homebrew, "brew", TitleForm::key, false},
    {Kind::localModel, "models", TitleForm::key, false},
    {Kind::aiHistory, "ai_history", TitleForm::name, false},
    {Kind::aiCacheOrLog, "ai", TitleForm::filled, false},
    {Kind::wallpaper, "wallpaper", TitleForm::key, false},
    {Kind::mumuSimulator, "mumu", TitleForm::key, false},
    {Kind::colimaVM, "colima", TitleForm::key, false},
    {Kind::docker, "docker", TitleForm::filled, false},
    {Kind::devDependencyCache, "devdep", TitleForm::key, false},
    {Kind::npmCache, "npm", TitleForm::key, false},
    {Kind::trash, "trash", TitleForm::name, false},
    {Kind::appleSystemCache, "system", TitleForm::filled, false},
    {Kind::secrets, "secrets", TitleForm::name, false},
    {Kind::browser, "browser", TitleForm::filled, false},
    {Kind::chatApp, "chat", TitleForm::filled, false},
    {Kind::devOrSystemTool, "devsys", TitleForm::filled, false},
    {Kind::log, "log", TitleForm::filled, false},
    {Kind::userCache, "cache", TitleForm::filled, true},
}};

}  // namespace

Keys keys(CleanupItemPatternKind kind, CleanupCategory category) {
  for (const KindRow& row : kindRows) {
    if (row.kind != kind) {
      continue;
    }
    const std::string base = "cleanup.item." + std::string(row.id);
    Keys result;
    if (row.title != TitleForm::name) {
      result.title = base;
      result.titleTakesName = row.title == TitleForm::filled;
    }
    result.what = base + ".what";
    result.whatTakesName = row.whatTakesName;
    result.ifCleaned = base + ".if";
    return result;
  }
  // Reached when no row matches. With no title key, explain uses the display name as the title.
  const std::string base = "cleanup.cat." + std::string(rawValue(category));
  return Keys{std::nullopt, false, base + ".what", false, base + ".if"};
}

Result explain(std::string_view name, std::string_view path, CleanupCategory category,
               std::optional<std::string_view> appName, Localizer& localizer,
               const PlatformContext& context) {
  const std::string displayName =
      appName ? std::string(*appName) : ItemExplainer::humanizeBundle(name);
  const Keys chosen = keys(ItemExplainer::classify(name, path, category, context), category);
  // Only texts that take the name pass through format, so a percent sign in a plain text is shown
  // exactly as the table has it.
  const auto text = [&](const std::string& key, bool takesName) {
    return takesName ? localizer.format(key, {displayName}) : localizer.string(key);
  };
  return Result{
      chosen.title ? text(*chosen.title, chosen.titleTakesName) : displayName,
      text(chosen.what, chosen.whatTakesName),
      localizer.string(chosen.ifCleaned),
  };
}

}  // namespace corvane::CleanupItemL10n

// Interface texts of a cleanup item chosen by its pattern kind: a title, what the item is and
// what cleaning it does. The kind comes from the cleanup engine's classifier, so the screens and
// the engine agree on what an item is; this only maps kinds to keys and fills in the item's
// display name where a text names it. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <CleanupKit/Model/CleanupCategory.hpp>
#include <CleanupKit/Model/ItemExplainer.hpp>
#include <PlatformKit/PlatformContext.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::CleanupItemL10n {

struct Result {
  std::string title;
  std::string what;
  std::string ifCleaned;

  friend bool operator==(const Result&, const Result&) = default;
};

// The keys of one kind. A title key that `titleTakesName` is filled with the display name; an
// absent title key means the display name itself is the title.
struct Keys {
  std::optional<std::string> title;
  bool titleTakesName = false;
  std::string what;
  bool whatTakesName = false;
  std::string ifCleaned;

  friend bool operator==(const Keys&, const Keys&) = default;
};

// "cleanup.item.<id>", ".what", ".if" for the 21 specific kinds; `categoryDefault` falls back to
// the category's own "cleanup.cat.<raw value>.what" and ".if" (and `category` matters only then).
[[nodiscard]] Keys keys(CleanupItemPatternKind kind, CleanupCategory category);

// The texts of an item: its display name is `appName` when given, else the humanized `name`;
// its kind is the engine's classification of name, path and category.
[[nodiscard]] Result explain(std::string_view name, std::string_view path, CleanupCategory category,
                             std::optional<std::string_view> appName, Localizer& localizer,
                             const PlatformContext& context);

}  // namespace corvane::CleanupItemL10n

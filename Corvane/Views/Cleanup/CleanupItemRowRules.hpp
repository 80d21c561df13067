// What one row of the cleanup preview shows for an item: its status tag, the lines of its
// description, and paths in their home-relative display form. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/PlatformContext.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::CleanupItemRowRules {

// The colour a tag is drawn in.
enum class TagTone { success, warning, tertiary };

struct StatusTag {
  std::string textKey;
  TagTone tone = TagTone::tertiary;
  std::string tip;

  friend bool operator==(const StatusTag&, const StatusTag&) = default;
};

// By risk; a skipped item names its refusal when its code is one the page knows.
[[nodiscard]] StatusTag statusTag(const CleanableItem& item, Localizer& localizer,
                                  const PlatformContext& context);

// The description's optional lines (each empty when it is not shown).
struct Description {
  std::string title;
  int titleLines = 1;
  std::string location;
  std::string refusal;
  std::string browserEffect;
  std::string whatItIs;
  // Why a size is only a lower bound: the scan's walk stopped counting early.
  std::string sizeNote;

  friend bool operator==(const Description&, const Description&) = default;
};

[[nodiscard]] Description description(const CleanableItem& item, Localizer& localizer,
                                      const PlatformContext& context);

// The path standardised; "~/" and the rest when it lies strictly inside `home`.
[[nodiscard]] std::string homeRelative(std::string_view path, std::string_view home);

}  // namespace corvane::CleanupItemRowRules

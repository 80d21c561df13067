/*
 * Spots engine-written titles by the cheap head test first, then by composing the title again from
 * the item's own fields and comparing.
 */
#include <algorithm>

#include <CleanupKit/Model/ComposedTitles.hpp>
#include <CleanupKit/Model/ItemExplainer.hpp>

namespace corvane::ComposedTitles {

bool isComposed(const CleanableItem& item, const PlatformContext& context) {
  const std::string& title = item.displayTitle;
  if (std::ranges::any_of(heads,
                          [&title](std::string_view head) { return title.starts_with(head); })) {
    return true;
  }
  const std::optional<std::string_view> appName =
      item.appName ? std::optional<std::string_view>(*item.appName) : std::nullopt;
  // Only exact equality counts, so a different app name or context can change the answer.
  return title ==
         ItemExplainer::explain(item.name, item.path, item.category, appName, context).title;
}

}  // namespace corvane::ComposedTitles

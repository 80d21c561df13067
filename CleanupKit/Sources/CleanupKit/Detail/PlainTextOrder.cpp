/*
 * Drops repeated texts, then sorts the rest, using the composed form as the key for both steps.
 */
#include <unordered_set>

#include <CleanupKit/Detail/KeyedSort.hpp>
#include <CleanupKit/Detail/PlainTextOrder.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {

std::vector<std::string> sortedUniqueTexts(std::vector<std::string> texts) {
  std::vector<std::string> unique;
  std::unordered_set<std::string> seen;
  for (std::string& text : texts) {
    // The composed form only decides equality; the text keeps its own spelling.
    if (seen.insert(Text::canonicallyComposed(text)).second) {
      unique.push_back(std::move(text));
    }
  }
  return stableSortedByKey(std::move(unique), Text::canonicallyComposed);
}

}  // namespace corvane::Detail

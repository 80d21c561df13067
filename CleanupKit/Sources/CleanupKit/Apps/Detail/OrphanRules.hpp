// The orphan scanner's private rules: the Library folders it searches, the names a present tool
// claims, the friendly title of an entry, and the fields every orphan item shares.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Model/CleanableItem.hpp>

namespace corvane::OrphanScanner::Detail {

// `text` without `suffix` when it ends with it (exact case), else `text`.
[[nodiscard]] inline std::string_view droppingSuffix(std::string_view text,
                                                     std::string_view suffix) {
  return text.ends_with(suffix) ? text.substr(0, text.size() - suffix.size()) : text;
}

// The eight Library folders of `home` whose direct entries may be leftovers, in search order.
[[nodiscard]] std::vector<std::string> allowedRoots(std::string_view home);

// `path` lies strictly inside one of the allowed roots, compared in lower case; a root is not
// inside itself.
[[nodiscard]] bool isStrictlyUnderAllowedRoot(std::string_view path, std::string_view home);

// Some token of 4 characters or more occurs in the entry's name or in the last component of its
// path (lower case). No tokens: false.
[[nodiscard]] bool isOwnedByActiveCLI(std::string_view name, std::string_view path,
                                      const std::set<std::string>& tokens);

// The title of an entry: without a ".plist" or ".savedState" suffix, a "com.", "org." or "net."
// identifier gives its last non-empty dot-separated part (such a name always has one); any other
// name is itself.
[[nodiscard]] std::string friendlyName(std::string_view name);

// What tells one kind of orphan item from another.
struct OrphanItemFields {
  std::string name;
  std::string path;
  std::optional<std::string> appName;
  std::string displayTitle;
  std::string whatIsIt;
  std::string ifCleaned;
};

// An unselected `orphans` item of risk `caution` with a new id, the directory flag of whatever
// `path` leads to and the bulk eligibility of the finished item.
[[nodiscard]] CleanableItem makeOrphanItem(OrphanItemFields fields, std::uint64_t bytes);

}  // namespace corvane::OrphanScanner::Detail

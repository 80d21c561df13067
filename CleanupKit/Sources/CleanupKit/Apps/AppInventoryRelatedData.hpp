// Which files and folders outside an application's bundle hold its data, for sizing: the per-user
// Library folders named after its identifier and names, the channel folders of a few known
// applications, folders beside the bundle, and a tolerant name match one level deep in the
// user's Application Support, Games and the shared folder. The search runs under the
// application's size budget: every candidate and every entry read costs a node, so a search that
// runs out simply finds less and leaves the budget incomplete. Identifiers and names come from
// the bundle and are used as path components only when they are plain names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/SizeBudget.hpp>

namespace corvane::AppInventory {

// The related paths of one application, standardised, existing, not links, none inside another
// and none containing or inside the bundle, shortest first (equal lengths in plain text order).
// An application shim of a browser (a path containing "Chrome Apps" or an identifier containing
// "com.google.Chrome.app.") has none.
[[nodiscard]] std::vector<std::string> relatedDataPaths(
    std::string_view name, std::string_view bundleID, std::string_view appPath,
    const SizeEnvironment& environment, SizeBudget& budget,
    const SizeBudget::CancellationCheck& isCancelled);

// The lower-case words that identify the application in a folder name: the name, the base name,
// the words of the name and the last two parts of the identifier, in that order, without
// duplicates or generic words; each needs 5 characters, or 2 when it holds a CJK ideograph.
[[nodiscard]] std::vector<std::string> matchTokens(std::string_view name, std::string_view baseName,
                                                   std::string_view bundleID);

// The names in `folder` in the order the system gives them, at most `limit`: one more entry
// leaves the budget incomplete. Each name read costs a node. A folder that is missing, not a
// folder or a link gives nothing; one that cannot be read also leaves the budget incomplete.
[[nodiscard]] std::vector<std::string> directoryNames(
    std::string_view folder, std::size_t limit, SizeBudget& budget,
    const SizeBudget::CancellationCheck& isCancelled);

// The folder name `entry` names the application: equal to its name or base name ignoring case,
// or equal to a token or beginning with one followed by " ", "-" or "_". A vendor's shared
// folder never does.
[[nodiscard]] bool fuzzyFolderAllowed(std::string_view entry,
                                      const std::vector<std::string>& tokens, std::string_view name,
                                      std::string_view baseName);

}  // namespace corvane::AppInventory

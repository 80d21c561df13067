// The risk rules every cleanup path shares: the final risk of an item from its category, name
// and path; which items the select-low-risk-only action may pick; and which names the orphan
// scanner must never offer as leftovers. Stateless; nothing here fails or touches the disk.
#pragma once

#include <string_view>

#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupCategory.hpp>
#include <CleanupKit/Model/CleanupRisk.hpp>

namespace corvane::CleanupRiskPolicy {

// The final risk of a location whose explainer (or creator) gave `base`. A `skip` base always
// stays `skip`. Otherwise, by category: names or paths that look like tools still in use, or
// sensitive data (container runtimes, package managers' stores, AI tools, chat apps, credentials,
// "com.apple." caches) raise the risk to `caution` (`rebuild` for the brew and node caches);
// `temp` and `browsers` items are settled from their names alone; the Trash, AI apps, Docker,
// installer packages, large files and orphans are always `caution`.
[[nodiscard]] CleanupRisk refine(std::string_view name, std::string_view path,
                                 CleanupCategory category, CleanupRisk base);

// True exactly when the item's risk is `safe` or `rebuild` and its category is one whose
// low-risk items may be selected in bulk: never the Trash, installer packages, large files or
// orphans.
[[nodiscard]] bool isLowRiskBulkEligible(const CleanableItem& item);

// True for names that are never leftovers of a removed application even when no owner is found:
// hidden names, "com.apple." names, names or paths of tools still in use, a fixed set of shared
// names ("homebrew", "npm", "slack", ...) and the reverse-domain prefixes of the platform, of
// common tools and of this product. Case-insensitive.
[[nodiscard]] bool shouldNeverListAsOrphan(std::string_view name, std::string_view path);

}  // namespace corvane::CleanupRiskPolicy

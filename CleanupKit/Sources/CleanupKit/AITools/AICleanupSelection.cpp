/*
 * Filters scanned candidates for display and for cleaning, then gathers the files behind them.
 * Display depends on the age presets, while approval depends on the selected ids and canSelect and
 * takes no account of ages or the time. Both filters return copies in input order.
 */
#include <algorithm>

#include <CleanupKit/AITools/AICleanupSelection.hpp>
#include <CleanupKit/AITools/AIResourceTotals.hpp>

namespace corvane::AICleanupSelection {

bool isVisible(const AICleanupCandidate& candidate, const std::map<AITool, AIConversationAge>& ages,
               Clock::WallTime now) {
  if (candidate.kind != AIDataKind::conversation) {
    return true;
  }
  // The lookup leaves the map unchanged; a tool missing from it counts as having no preset, so its
  // conversations stay hidden.
  const auto age = ages.find(candidate.tool);
  return age != ages.end() && includes(age->second, candidate.lastActivity, now);
}

std::vector<AICleanupCandidate> visible(const std::vector<AICleanupCandidate>& candidates,
                                        const std::map<AITool, AIConversationAge>& ages,
                                        Clock::WallTime now) {
  std::vector<AICleanupCandidate> shown;
  std::copy_if(
      candidates.begin(), candidates.end(), std::back_inserter(shown),
      [&](const AICleanupCandidate& candidate) { return isVisible(candidate, ages, now); });
  return shown;
}

std::vector<AICleanupCandidate> approved(const std::set<std::string>& ids,
                                         const std::vector<AICleanupCandidate>& candidates) {
  std::vector<AICleanupCandidate> chosen;
  std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(chosen),
               [&](const AICleanupCandidate& candidate) {
                 return ids.contains(candidate.id) && candidate.canSelect();
               });
  return chosen;
}

std::vector<AIResource> resources(const std::vector<AICleanupCandidate>& candidates) {
  std::vector<AIResource> all;
  for (const AICleanupCandidate& candidate : candidates) {
    all.insert(all.end(), candidate.resources.begin(), candidate.resources.end());
  }
  // Duplicates are removed from the joined list, not per candidate, because two candidates can
  // name the same resource.
  return AIResourceTotals::unique(all);
}

}  // namespace corvane::AICleanupSelection

// What of an AI tool inventory the user sees, what a selection may hand to the executor, and
// which resources a selection frees. Pure: reads only the candidates and the clock value given.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AIConversationAge.hpp>
#include <CleanupKit/AITools/AIResource.hpp>
#include <CleanupKit/AITools/AITool.hpp>

namespace corvane::AICleanupSelection {

// Whether the candidate is shown: it is not a conversation, or its tool has an age preset that
// includes its last activity (a tool without a preset shows none).
[[nodiscard]] bool isVisible(const AICleanupCandidate& candidate,
                             const std::map<AITool, AIConversationAge>& ages, Clock::WallTime now);

// The candidates that `isVisible` keeps, in their order.
[[nodiscard]] std::vector<AICleanupCandidate> visible(
    const std::vector<AICleanupCandidate>& candidates,
    const std::map<AITool, AIConversationAge>& ages, Clock::WallTime now);

// The candidates, in their order, whose id is selected and that can be selected now; selected ids
// of unknown or no longer selectable candidates drop out silently.
[[nodiscard]] std::vector<AICleanupCandidate> approved(
    const std::set<std::string>& ids, const std::vector<AICleanupCandidate>& candidates);

// The candidates' resources with nothing counted twice (`AIResourceTotals::unique`).
[[nodiscard]] std::vector<AIResource> resources(const std::vector<AICleanupCandidate>& candidates);

}  // namespace corvane::AICleanupSelection

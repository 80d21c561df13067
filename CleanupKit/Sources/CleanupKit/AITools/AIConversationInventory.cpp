#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

#include <CleanupKit/AITools/AIConversationInventory.hpp>
#include <CleanupKit/AITools/AIInventoryMetadata.hpp>
#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>
#include <CleanupKit/AITools/AIWorktreeInventory.hpp>
#include <CleanupKit/AITools/Detail/AIConversationStores.hpp>
#include <CleanupKit/Detail/KeyedSort.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AIConversationInventory {
namespace {

constexpr std::string_view producer = "conversation_inventory_v1";

bool isGone(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

AICleanupInventory scan(std::string_view home, Clock::WallTime now, bool includeWorktrees,
                        const CancellationPoll& isCancelled, const AIInventorySettings& settings) {
  return scan(home, now, defaultLimits, includeWorktrees, isCancelled, settings);
}

AICleanupInventory scan(std::string_view home, Clock::WallTime now, AIInventoryScanLimits limits,
                        bool includeWorktrees, const CancellationPoll& isCancelled,
                        const AIInventorySettings& settings) {
  AIInventoryMetadata context(home, limits, isCancelled, settings.clock);
  if (!context.validHome()) {
    return AICleanupInventory{{}, {std::string(AIInventoryMetadata::inaccessibleIssue)}, now};
  }
  std::vector<AICleanupCandidate> candidates;
  for (const Detail::Group& group : Detail::walkStores(context)) {
    std::vector<AICleanupCandidate> sessions = group.candidates();
    std::move(sessions.begin(), sessions.end(), std::back_inserter(candidates));
  }
  std::set<std::string> issues = context.issues();
  const bool cancelled = isCancelled && isCancelled();
  if (includeWorktrees && !cancelled) {
    AICleanupInventory worktrees = AIWorktreeInventory::scan(home, now, {}, isCancelled, settings);
    std::move(worktrees.candidates.begin(), worktrees.candidates.end(),
              std::back_inserter(candidates));
    issues.insert(worktrees.issues.begin(), worktrees.issues.end());
  } else if (cancelled) {
    issues.emplace(AIInventoryMetadata::cancelledIssue);
  }
  candidates = corvane::Detail::stableSortedByKey(
      std::move(candidates),
      [](const AICleanupCandidate& candidate) { return Text::canonicallyComposed(candidate.id); });
  return AICleanupInventory{std::move(candidates), {issues.begin(), issues.end()}, now};
}

bool validateConversation(const AICleanupCandidate& candidate, std::string_view home,
                          const std::set<std::string>& excludingMovedPaths,
                          const AIInventorySettings& settings) {
  std::set<std::string> paths;
  for (const AIResource& resource : candidate.resources) {
    paths.insert(resource.path);
  }
  const auto recordedProducer = candidate.metadata.find("producer");
  if (candidate.kind != AIDataKind::conversation || candidate.resources.empty() ||
      candidate.reason != "conversation_session" || recordedProducer == candidate.metadata.end() ||
      recordedProducer->second != producer ||
      !std::includes(paths.begin(), paths.end(), excludingMovedPaths.begin(),
                     excludingMovedPaths.end())) {
    return false;
  }
  if (!std::all_of(excludingMovedPaths.begin(), excludingMovedPaths.end(), isGone)) {
    return false;
  }
  for (const AIResource& resource : candidate.resources) {
    if (!excludingMovedPaths.contains(resource.path) &&
        !AIToolCleanupExecutor::resourceStillMatches(resource)) {
      return false;
    }
  }
  const Clock::WallTime now = settings.clock ? settings.clock->now() : SystemClock().now();
  const AICleanupInventory fresh = scan(
      home, now, defaultLimits, false, [] { return false; }, settings);
  if (!fresh.issues.empty()) {
    return false;
  }
  const auto found = std::find_if(
      fresh.candidates.begin(), fresh.candidates.end(),
      [&](const auto& other) { return other.id == candidate.id && other.tool == candidate.tool; });
  if (found == fresh.candidates.end()) {
    return false;
  }
  std::set<std::string> remaining;
  std::set_difference(paths.begin(), paths.end(), excludingMovedPaths.begin(),
                      excludingMovedPaths.end(), std::inserter(remaining, remaining.end()));
  std::set<std::string> freshPaths;
  for (const AIResource& resource : found->resources) {
    freshPaths.insert(resource.path);
  }
  return freshPaths == remaining;
}

}  // namespace corvane::AIConversationInventory

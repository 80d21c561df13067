/*
 * Scans the conversation stores into candidates and later proves that a candidate still matches
 * the disk. A scan walks the stores through one shared context, merges in worktree results on
 * request and sorts the whole. A RunProof goes the other way: it finds the store a candidate came
 * from, walks that part again and compares file paths, keeping the walk in walks_ for later
 * questions. The proof reads back the metadata, reason and id written with the candidates, so both
 * sides must change together.
 */
#include <algorithm>
#include <cerrno>
#include <iterator>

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

// Must equal the producer text that Group::candidates writes; with any difference every proof
// would answer false.
constexpr std::string_view producer = "conversation_inventory_v1";

// Looks at the entry itself, so a link whose target is missing still counts as present. Errors
// other than ENOENT, such as a denied folder, do not prove absence and answer false.
bool isGone(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// The candidate is one of the conversation inventory's, and the moved paths are among its own.
bool isOwnCandidate(const AICleanupCandidate& candidate, const std::set<std::string>& paths,
                    const std::set<std::string>& moved) {
  const auto recordedProducer = candidate.metadata.find("producer");
  return candidate.kind == AIDataKind::conversation && !candidate.resources.empty() &&
         candidate.reason == "conversation_session" &&
         recordedProducer != candidate.metadata.end() && recordedProducer->second == producer &&
         std::includes(paths.begin(), paths.end(), moved.begin(), moved.end());
}

std::set<std::string> without(const std::set<std::string>& paths,
                              const std::set<std::string>& moved) {
  std::set<std::string> remaining;
  std::set_difference(paths.begin(), paths.end(), moved.begin(), moved.end(),
                      std::inserter(remaining, remaining.end()));
  return remaining;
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
  // Polled once more after the walks, so a cancellation that arrives late still skips the
  // worktrees and is reported; the set keeps the code single if the walk already recorded it.
  const bool cancelled = isCancelled && isCancelled();
  if (includeWorktrees && !cancelled) {
    AICleanupInventory worktrees = AIWorktreeInventory::scan(home, now, {}, isCancelled, settings);
    std::move(worktrees.candidates.begin(), worktrees.candidates.end(),
              std::back_inserter(candidates));
    issues.insert(worktrees.issues.begin(), worktrees.issues.end());
  } else if (cancelled) {
    issues.emplace(AIInventoryMetadata::cancelledIssue);
  }
  // Composed keys make an accented letter sort alike whether stored as one code point or as letter
  // and mark; equal keys keep their scan order.
  candidates = corvane::Detail::stableSortedByKey(
      std::move(candidates),
      [](const AICleanupCandidate& candidate) { return Text::canonicallyComposed(candidate.id); });
  return AICleanupInventory{std::move(candidates), {issues.begin(), issues.end()}, now};
}

RunProof::RunProof(AIInventorySettings settings) : settings_(std::move(settings)) {}

bool RunProof::validate(const AICleanupCandidate& candidate, std::string_view home,
                        const std::set<std::string>& excludingMovedPaths) {
  std::set<std::string> paths;
  for (const AIResource& resource : candidate.resources) {
    paths.insert(resource.path);
  }
  if (!isOwnCandidate(candidate, paths, excludingMovedPaths) ||
      !std::all_of(excludingMovedPaths.begin(), excludingMovedPaths.end(), isGone)) {
    return false;
  }
  for (const AIResource& resource : candidate.resources) {
    if (!excludingMovedPaths.contains(resource.path) &&
        !AIToolCleanupExecutor::resourceStillMatches(resource)) {
      return false;
    }
  }
  AIInventoryMetadata context(home, defaultLimits, {}, settings_.clock);
  if (!context.validHome()) {
    return false;
  }
  const std::optional<Detail::SessionRegion> region = Detail::regionOf(candidate, context);
  if (!region) {
    return false;
  }
  // Codex stores leave the project empty, so their sessions share one walk per store; elsewhere
  // each project folder gets its own entry.
  const std::string key =
      context.home() + "\n" + std::to_string(region->store) + "\n" + region->project;
  auto walked = walks_.find(key);
  if (walked == walks_.end()) {
    const Detail::Group group = Detail::walkRegion(*region, context);
    // The issues are read after the walk has run. A walk with issues is kept too, so later
    // questions under this key answer false without a new walk.
    Walk fresh{.complete = context.issues().empty(), .sessions = {}};
    for (const auto& [session, files] : group.sessions) {
      for (const AIResource& file : files) {
        fresh.sessions[session].insert(file.path);
      }
    }
    walked = walks_.emplace(key, std::move(fresh)).first;
  }
  const Walk& walk = walked->second;
  const auto found = walk.sessions.find(region->session);
  // Moved files are taken from both sides, as the kept walk may predate the moves. With files a, b
  // and c and a moved since, both sides become b and c; a further file d in the walk would make
  // them differ.
  return walk.complete && found != walk.sessions.end() &&
         without(found->second, excludingMovedPaths) == without(paths, excludingMovedPaths);
}

bool validateConversation(const AICleanupCandidate& candidate, std::string_view home,
                          const std::set<std::string>& excludingMovedPaths,
                          const AIInventorySettings& settings) {
  return RunProof(settings).validate(candidate, home, excludingMovedPaths);
}

}  // namespace corvane::AIConversationInventory

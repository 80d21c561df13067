// Revalidation right before a move: the candidate is rebuilt from the disk and must match what
// the scan recorded.
#include <algorithm>

#include <CleanupKit/AITools/Detail/AIToolScanSteps.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::AIToolCleanupScanner {
namespace {

// The cache folder measured afresh: ready only when measured completely. Activity is not asked;
// the executor asks the guard itself.
std::optional<AICleanupCandidate> freshCache(const AICleanupCandidate& candidate,
                                             const AIResource& resource, const UserFolders& folders,
                                             const CancellationPoll& isCancelled) {
  // The table is built anew, and tool and path must match the same row, so a candidate cannot name
  // a folder outside the table.
  const std::vector<CacheTarget> targets = cacheTargets(folders);
  const bool listed = std::any_of(targets.begin(), targets.end(), [&](const CacheTarget& target) {
    return target.tool == candidate.tool && target.path == resource.path;
  });
  if (!listed) {
    return std::nullopt;
  }
  std::optional<Detail::MeasuredResource> measured =
      Detail::measuredResource(resource.path, isCancelled);
  if (!measured) {
    return std::nullopt;
  }
  const bool isComplete = measured->measurement.isComplete;
  // Title, reason and last activity are left out because validate() does not compare them. The
  // metadata must hold the same single key as the scan's cache candidates, as the maps are
  // compared whole.
  return AICleanupCandidate::make({
      .tool = candidate.tool,
      .kind = AIDataKind::cache,
      .resources = {std::move(measured->resource)},
      .state = isComplete ? AICandidateState::ready : AICandidateState::reviewOnly,
      .metadata = {{std::string(Detail::metadataDigestKey),
                    std::move(measured->measurement.digest)}},
  });
}

// The version folder's candidate as a scan of its program's versions would give it now, the tool
// taken as idle.
std::optional<AICleanupCandidate> freshVersion(const AICleanupCandidate& candidate,
                                               const AIResource& resource, std::string_view home,
                                               const CancellationPoll& isCancelled) {
  // The folder must sit directly in a known root: for "/r/versions/1.2.0" the root text must be
  // "/r/versions".
  const std::string parent = Path::deletingLastComponent(resource.path);
  const std::vector<VersionTarget> targets = versionTargets(home);
  const auto target = std::find_if(targets.begin(), targets.end(), [&](const VersionTarget& row) {
    return row.tool == candidate.tool && row.root == parent;
  });
  if (target == targets.end()) {
    return std::nullopt;
  }
  // The whole root is examined again, since the active and rollback versions depend on the
  // siblings. Say 1, 2 and 3 are installed and 3 was active, so 1 was ready: if the link now leads
  // to 2, version 1 becomes the rollback and is no longer ready.
  std::vector<AICleanupCandidate> fresh =
      Detail::versionCandidates(*target, AIToolCleanupActivity::idle, isCancelled);
  // An incomplete listing yields one candidate whose context path is the root, so it does not
  // match a version folder and validation fails.
  const auto found = std::find_if(fresh.begin(), fresh.end(), [&](const AICleanupCandidate& row) {
    return row.contextPath == resource.path;
  });
  if (found == fresh.end()) {
    return std::nullopt;
  }
  return std::move(*found);
}

// Sizes are not compared here; a changed entry size shows in the digest instead.
bool sameFirstResource(const AICleanupCandidate& fresh, const AICleanupCandidate& recorded) {
  if (fresh.resources.empty() || recorded.resources.empty()) {
    return fresh.resources.empty() == recorded.resources.empty();
  }
  const AIResource& now = fresh.resources.front();
  const AIResource& then = recorded.resources.front();
  return now.identity == then.identity && now.modifiedAt == then.modifiedAt;
}

}  // namespace

bool validate(const AICleanupCandidate& candidate, const UserFolders& folders,
              const CancellationPoll& isCancelled) {
  // This also turns away the candidate of a partly listed version root, which carries no resource.
  if (candidate.resources.size() != 1) {
    return false;
  }
  const AIResource& resource = candidate.resources.front();
  // The recorded paths and boundary are checked before the costly measurement.
  if (candidate.contextPath != resource.path ||
      !UninstallFileBoundary::validate(resource.boundary) || !isPhysical(resource.path)) {
    return false;
  }
  std::optional<AICleanupCandidate> fresh;
  switch (candidate.kind) {
    case AIDataKind::cache:
      fresh = freshCache(candidate, resource, folders, isCancelled);
      break;
    case AIDataKind::oldVersion:
      fresh = freshVersion(candidate, resource, folders.home, isCancelled);
      break;
    // Leftover data folders end here: they are listed for review and cannot be validated for a
    // move.
    default:
      return false;
  }
  // The metadata can refuse a version that is still ready. With 1, 2 and 3 installed and 3 active,
  // installing and activating 4 leaves 1 ready, but the recorded active and rollback entries 3 and
  // 2 are now 4 and 3.
  return fresh && fresh->state == AICandidateState::ready && sameFirstResource(*fresh, candidate) &&
         fresh->metadata == candidate.metadata;
}

bool validate(const AICleanupCandidate& candidate, std::string_view home,
              const CancellationPoll& isCancelled) {
  UserFolders folders = UserFolders::defaultsFor(home);
  // Candidate paths are matched as text, so the home must be spelled as the caller gave it.
  folders.home = std::string(home);
  return validate(candidate, folders, isCancelled);
}

}  // namespace corvane::AIToolCleanupScanner

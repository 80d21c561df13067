// The version step: one candidate per installed version folder of a command-line program. The
// version in use, every newer one and the newest older one (to roll back to) are kept; only
// older versions measured completely while the tool is idle are ready.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include <sys/stat.h>

#include <CleanupKit/AITools/Detail/AIToolScanSteps.hpp>
#include <CleanupKit/Detail/NumericTextOrder.hpp>
#include <CleanupKit/Detail/PathChecks.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::AIToolCleanupScanner::Detail {
namespace {

constexpr std::size_t listedEntryLimit = 500;
constexpr std::size_t versionNameLimit = 128;

// A digit, then at most 127 of: digits, ASCII letters, ".", "_", "+", "-".
bool isVersionName(std::string_view name) {
  const auto allowed = [](char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
           (byte >= 'A' && byte <= 'Z') || byte == '.' || byte == '_' || byte == '+' || byte == '-';
  };
  return !name.empty() && name.size() <= versionNameLimit && name.front() >= '0' &&
         name.front() <= '9' && std::all_of(name.begin(), name.end(), allowed);
}

bool isOlder(std::string_view entry, std::string_view than) {
  return corvane::Detail::numericCompare(entry, than) < 0;
}

// The version folder the active link resolves into: the link must be a link, resolve inside the
// physical root to something the user may execute, and its first component below the root must
// be one of `entries`.
std::optional<std::string> activeEntry(const VersionTarget& target,
                                       const std::vector<std::string>& entries) {
  struct stat status {};
  if (::lstat(target.activeLink.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    return std::nullopt;
  }
  const std::unique_ptr<char, decltype(&std::free)> resolved(
      ::realpath(target.activeLink.c_str(), nullptr), &std::free);
  if (!resolved) {
    return std::nullopt;
  }
  const std::string_view path = resolved.get();
  const std::string prefix = physicalPath(target.root) + "/";
  if (!path.starts_with(prefix) || ::access(resolved.get(), X_OK) != 0) {
    return std::nullopt;
  }
  const std::vector<std::string_view> components =
      corvane::Detail::literalComponents(path.substr(prefix.size()));
  if (components.empty() ||
      std::find(entries.begin(), entries.end(), components.front()) == entries.end()) {
    return std::nullopt;
  }
  return std::string(components.front());
}

// The one candidate of a version folder that could not be listed completely.
AICleanupCandidate partialCandidate(const VersionTarget& target) {
  return AICleanupCandidate::make({.tool = target.tool,
                                   .kind = AIDataKind::oldVersion,
                                   .title = std::string(name(target.tool)),
                                   .state = AICandidateState::reviewOnly,
                                   .reason = "partial_scan",
                                   .contextPath = target.root});
}

// The version names among the root's children, newest first, or nothing when the listing was
// not complete. Only the depth limit is expected: the children are not entered.
std::optional<std::vector<std::string>> listedVersions(const VersionTarget& target,
                                                       const CancellationPoll& isCancelled) {
  const DiskUsageSnapshot listing =
      DiskUsageScanner::scan(target.root, DiskScanBudget(501, 0, 0.2), isCancelled);
  const DiskUsageNode* root = listing.root();
  if (root == nullptr || root->children.size() > listedEntryLimit) {
    return std::nullopt;
  }
  DiskScanIssueSet unexpected = root->issues;
  unexpected.erase(DiskScanIssue::depthLimit);
  if (!unexpected.empty()) {
    return std::nullopt;
  }
  std::vector<std::string> entries;
  for (const std::string& child : root->children) {
    std::string entry = Path::lastComponent(child);
    if (isVersionName(entry)) {
      entries.push_back(std::move(entry));
    }
  }
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const std::string& left, const std::string& right) { return isOlder(right, left); });
  return entries;
}

struct Verdict {
  AICandidateState state;
  std::string_view reason;
};

Verdict provisionalVerdict(bool isComplete, AIToolCleanupActivity activity) {
  if (!isComplete) {
    return {AICandidateState::reviewOnly, "partial_scan"};
  }
  switch (activity) {
    case AIToolCleanupActivity::inUse:
      return {AICandidateState::inUse, "in_use"};
    case AIToolCleanupActivity::unknown:
      return {AICandidateState::unknown, "probe_unknown"};
    case AIToolCleanupActivity::idle:
      break;
  }
  return {AICandidateState::ready, "old_version"};
}

// The kept versions: with no known active version every one; else the active one, its rollback
// and everything not older than the active one.
std::optional<Verdict> retention(const std::string& entry, const std::optional<std::string>& active,
                                 const std::optional<std::string>& rollback) {
  if (!active) {
    return Verdict{AICandidateState::retained, "active_version_unknown"};
  }
  if (entry == *active) {
    return Verdict{AICandidateState::retained, "active_version_kept"};
  }
  if (rollback && entry == *rollback) {
    return Verdict{AICandidateState::retained, "rollback_kept"};
  }
  if (!isOlder(entry, *active)) {
    return Verdict{AICandidateState::retained, "newer_version_retained"};
  }
  return std::nullopt;
}

}  // namespace

std::vector<AICleanupCandidate> versionCandidates(const VersionTarget& target,
                                                  AIToolCleanupActivity activity,
                                                  const CancellationPoll& isCancelled) {
  if (!isPhysical(target.root)) {
    return {};
  }
  const std::optional<std::vector<std::string>> entries = listedVersions(target, isCancelled);
  if (!entries) {
    return {partialCandidate(target)};
  }
  if (entries->empty()) {
    return {};
  }
  const std::optional<std::string> active = activeEntry(target, *entries);
  std::optional<std::string> rollback;
  if (active) {
    const auto older =
        std::find_if(entries->begin(), entries->end(),
                     [&](const std::string& entry) { return isOlder(entry, *active); });
    if (older != entries->end()) {
      rollback = *older;
    }
  }
  std::vector<AICleanupCandidate> candidates;
  for (const std::string& entry : *entries) {
    if (isCancelled && isCancelled()) {
      continue;
    }
    std::optional<MeasuredResource> measured =
        measuredResource(target.root + "/" + entry, isCancelled);
    if (!measured) {
      continue;
    }
    const Verdict verdict =
        retention(entry, active, rollback)
            .value_or(provisionalVerdict(measured->measurement.isComplete, activity));
    const Clock::WallTime modifiedAt = measured->resource.modifiedAt;
    candidates.push_back(AICleanupCandidate::make({
        .tool = target.tool,
        .kind = AIDataKind::oldVersion,
        .title = std::string(name(target.tool)) + std::string(titleSeparator) + entry,
        .resources = {std::move(measured->resource)},
        .state = verdict.state,
        .reason = std::string(verdict.reason),
        .lastActivity = modifiedAt,
        .metadata = {{std::string(metadataDigestKey), std::move(measured->measurement.digest)},
                     {"activeEntry", active.value_or("")},
                     {"rollbackEntry", rollback.value_or("")}},
    }));
  }
  return candidates;
}

}  // namespace corvane::AIToolCleanupScanner::Detail

// One scan of the AI tool cleanup scanner: the cache step, the version step and the leftover
// step, in that order, judging every tool's activity once.
#include <algorithm>
#include <memory>

#include <sys/stat.h>

#include <CleanupKit/AITools/Detail/AIToolScanSteps.hpp>
#include <CleanupKit/Apps/CliDataOrphans.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>

namespace corvane::AIToolCleanupScanner {
namespace {

constexpr std::string_view cancelledIssue = "cancelled";
constexpr std::string_view invalidCatalogIssue = "invalid_catalog";

// The data folders that command-line tools keep directly in the home folder.
struct LeftoverRoot {
  AITool tool;
  std::string_view folder;
};
constexpr std::array<LeftoverRoot, 3> leftoverRoots = {
    {{AITool::codex, ".codex"}, {AITool::claude, ".claude"}, {AITool::kimi, ".kimi"}}};

// Does not follow links, so a dangling link counts as existing. A cache path that has become a
// link thus reaches the measurement and is reported as an issue instead of being skipped as
// absent.
bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// A live guard's processes are read once for the whole scan; any other guard is asked as it is.
AIToolCleanupGuard::ProcessState scanProbe(const AIToolCleanupGuard& cleanupGuard) {
  if (const std::optional<CleanupProbeSettings>& settings = cleanupGuard.liveProbeSettings()) {
    auto snapshot = std::make_shared<CleanupProcessSnapshot>(
        CleanupProcessSnapshot::Sources::system(*settings));
    return AIToolCleanupGuard::withCapturedProcessSnapshot(std::move(snapshot), *settings)
        .processState();
  }
  return cleanupGuard.processState();
}

// Serves a single run: the constructor settles folders and the activity probe, and run() moves the
// result out. It keeps references to the caller's inventory, poll and context, so it must not
// outlive the scan() call.
class Scan {
 public:
  Scan(std::string_view home, const std::optional<std::vector<CliTool>>& cliInventory,
       std::optional<AIDataSection> section, const AIToolCleanupGuard& cleanupGuard,
       const CancellationPoll& isCancelled, const PlatformContext& context, Clock::WallTime now)
      : home_(home),
        cliInventory_(cliInventory),
        section_(section),
        isCancelled_(isCancelled),
        context_(context),
        folders_(context.userFolders(home)),
        activity_(scanProbe(cleanupGuard)) {
    // The home text as given replaces the one from the context, so cache paths start with the same
    // text as the version and leftover paths.
    folders_.home = home_;
    result_.scannedAt = now;
  }

  // A step that returns false skips the later ones, which keeps "cancelled" the last issue.
  AICleanupInventory run() && {
    if (cacheStep() && versionStep()) {
      leftoverStep();
    }
    return std::move(result_);
  }

 private:
  // False when the scan was cancelled.
  bool cacheStep() {
    for (const CacheTarget& target : cacheTargets(folders_)) {
      // Filtered before the poll and the disk checks, so folders of other sections cost neither.
      if (section_ && classify(AIDataKind::cache, target.path) != *section_) {
        continue;
      }
      if (cancelled()) {
        return false;
      }
      if (!exists(target.path)) {
        continue;
      }
      std::vector<AITool> tools = AIToolCleanupGuard::affectedTools(target.path, folders_);
      // The folder's own tool is judged even if affectedTools does not name it. Should it appear
      // twice, nothing changes: the memo repeats its answer and the flags are only or-ed.
      tools.insert(tools.begin(), target.tool);
      bool inUse = false;
      bool unknown = false;
      for (const AITool tool : tools) {
        const AIToolCleanupActivity answer = activity_.of(tool);
        inUse = inUse || answer == AIToolCleanupActivity::inUse;
        unknown = unknown || answer == AIToolCleanupActivity::unknown;
      }
      // Measured even when a tool is in use, so the candidate still shows its size and digest.
      std::optional<Detail::MeasuredResource> measured =
          Detail::measuredResource(target.path, isCancelled_);
      if (!measured) {
        result_.issues.emplace_back(invalidCatalogIssue);
        continue;
      }
      AICandidateState state = AICandidateState::ready;
      std::string reason = "cache";
      // The first matching reason wins: incomplete, then in use, then unknown. A folder of one
      // idle, one unknown and one running tool is "in_use"; if its measurement was also cut short,
      // it is "partial_scan". Ready needs a complete measurement and no tool in use or unknown.
      if (!measured->measurement.isComplete) {
        state = AICandidateState::reviewOnly;
        reason = "partial_scan";
      } else if (inUse) {
        state = AICandidateState::inUse;
        reason = "in_use";
      } else if (unknown) {
        state = AICandidateState::unknown;
        reason = "probe_unknown";
      }
      // Copied out first, because the resource is moved into the candidate before lastActivity is
      // initialised.
      const Clock::WallTime modifiedAt = measured->resource.modifiedAt;
      result_.candidates.push_back(AICleanupCandidate::make({
          .tool = target.tool,
          .kind = AIDataKind::cache,
          .title = target.name,
          .resources = {std::move(measured->resource)},
          .state = state,
          .reason = std::move(reason),
          .lastActivity = modifiedAt,
          .metadata = {{std::string(Detail::metadataDigestKey),
                        std::move(measured->measurement.digest)}},
      }));
    }
    return true;
  }

  // False when the scan was cancelled.
  bool versionStep() {
    // Skipping is not a cancellation, so this answers true and the next step still gets its turn.
    if (!servesCommandLineData()) {
      return true;
    }
    for (const VersionTarget& target : versionTargets(home_)) {
      if (cancelled()) {
        return false;
      }
      if (!exists(target.root)) {
        continue;
      }
      // Activity is asked only once the root is known to exist, so this step does not probe for a
      // program without one. An answer from the cache step is reused.
      std::vector<AICleanupCandidate> found =
          Detail::versionCandidates(target, activity_.of(target.tool), isCancelled_);
      std::move(found.begin(), found.end(), std::back_inserter(result_.candidates));
    }
    return true;
  }

  void leftoverStep() {
    if (!servesCommandLineData()) {
      return;
    }
    for (const LeftoverRoot& root : leftoverRoots) {
      const std::string path = home_ + "/" + std::string(root.folder);
      // The plain existence check comes first, then the proof that the tool is gone; a claim by an
      // unmanaged tool can still veto a folder that passed that proof.
      if (!exists(path) ||
          !OrphanScanner::isVerifiedCLIDataOrphan(path, cliInventory_, home_, context_) ||
          isClaimedByUnmanagedTool(path)) {
        continue;
      }
      // Neither activity nor completeness is consulted, since the state is reviewOnly either way;
      // the size may therefore be a partial sum. A folder that cannot be measured is left out
      // without an issue.
      std::optional<Detail::MeasuredResource> measured =
          Detail::measuredResource(path, isCancelled_);
      if (!measured) {
        continue;
      }
      const Clock::WallTime modifiedAt = measured->resource.modifiedAt;
      // Only listed: the data may hold logins and history that no scan can judge.
      result_.candidates.push_back(AICleanupCandidate::make({
          .tool = root.tool,
          .kind = AIDataKind::leftover,
          .title = std::string(name(root.tool)),
          .resources = {std::move(measured->resource)},
          .state = AICandidateState::reviewOnly,
          .reason = "durable_data",
          .lastActivity = modifiedAt,
          .metadata = {{std::string(Detail::metadataDigestKey),
                        std::move(measured->measurement.digest)}},
      }));
    }
  }

  // A hand-installed tool, or one of unknown channel, that lists exactly this folder may still
  // use it in ways its inventory record cannot show.
  [[nodiscard]] bool isClaimedByUnmanagedTool(const std::string& path) const {
    // With no inventory there is nobody to raise a claim, which leaves the decision to
    // isVerifiedCLIDataOrphan.
    if (!cliInventory_) {
      return false;
    }
    return std::any_of(cliInventory_->begin(), cliInventory_->end(), [&](const CliTool& tool) {
      // Compared as text: "/home/u/.codex" is claimed by a data folder spelled exactly so, not by
      // "/home/u/.codex/" or by a folder inside it.
      const bool claims =
          std::any_of(tool.dataDirs.begin(), tool.dataDirs.end(),
                      [&](const CliDataDir& folder) { return folder.path == path; });
      return claims &&
             (tool.channel == CliToolChannel::manual || tool.channel == CliToolChannel::unknown);
    });
  }

  [[nodiscard]] bool servesCommandLineData() const {
    return !section_ || *section_ == AIDataSection::cliData;
  }

  // Polls the caller; a cancellation ends the scan with its issue last.
  bool cancelled() {
    // Callers return at once on true, so the issue is added at most once. An empty poll function
    // means the scan cannot be cancelled.
    if (isCancelled_ && isCancelled_()) {
      result_.issues.emplace_back(cancelledIssue);
      return true;
    }
    return false;
  }

  std::string home_;
  const std::optional<std::vector<CliTool>>& cliInventory_;
  std::optional<AIDataSection> section_;
  const CancellationPoll& isCancelled_;
  const PlatformContext& context_;
  UserFolders folders_;
  Detail::ActivityMemo activity_;
  AICleanupInventory result_;
};

}  // namespace

namespace Detail {

// Asks the probe once per tool and keeps the answer, unknown included. The cache and version steps
// therefore judge a tool alike, even if it starts or quits during the scan.
AIToolCleanupActivity ActivityMemo::of(AITool tool) {
  if (const auto known = answers_.find(tool); known != answers_.end()) {
    return known->second;
  }
  return answers_.emplace(tool, probe_(tool)).first->second;
}

}  // namespace Detail

AICleanupInventory scan(std::string_view home,
                        const std::optional<std::vector<CliTool>>& cliInventory,
                        Clock::WallTime now, std::optional<AIDataSection> section,
                        const AIToolCleanupGuard& cleanupGuard, const CancellationPoll& isCancelled,
                        const PlatformContext& context) {
  // The temporary lives until run() has returned, which keeps the references it holds to these
  // arguments valid.
  return Scan(home, cliInventory, section, cleanupGuard, isCancelled, context, now).run();
}

}  // namespace corvane::AIToolCleanupScanner

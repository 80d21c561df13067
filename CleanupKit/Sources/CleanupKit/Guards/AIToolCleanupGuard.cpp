/*
 * Decides whether files of AI tools may be removed, answering a blocking reason code or nothing.
 * Two injected probes supply the facts, one for running tools and one for open files, and an
 * unsure answer blocks like a busy one. A path is first mapped to the tools it concerns; with
 * none, the path questions answer nothing without probing. Otherwise its location is checked
 * before processes, and processes before open files. Explicit removal wraps the item in a
 * candidate, puts the candidate question to it and then checks the item again.
 */
#include <algorithm>
#include <set>

#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>
#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Guards/Detail/AIToolRoots.hpp>
#include <CleanupKit/Guards/Detail/GuardPaths.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

std::optional<std::string> reason(std::string_view code) {
  return std::string(code);
}

// What a probe's answer blocks with: nothing when idle, else the code for a busy or an
// unanswerable probe.
std::optional<std::string> blockingCode(AIToolCleanupActivity activity, std::string_view inUse,
                                        std::string_view unknown) {
  switch (activity) {
    case AIToolCleanupActivity::idle:
      return std::nullopt;
    case AIToolCleanupActivity::inUse:
      return reason(inUse);
    case AIToolCleanupActivity::unknown:
      return reason(unknown);
  }
  // Reached only by a value outside the enumerators, which blocks like an unanswerable probe.
  return reason(unknown);
}

}  // namespace

// Without live settings, `questionProcessProbe` hands out `processState` unchanged, so the given
// probe answers every process question.
AIToolCleanupGuard::AIToolCleanupGuard(ProcessState processState, OpenFileState openFileState)
    : AIToolCleanupGuard(std::move(processState), std::move(openFileState), std::nullopt) {}

AIToolCleanupGuard::AIToolCleanupGuard(ProcessState processState, OpenFileState openFileState,
                                       std::optional<CleanupProbeSettings> liveSettings)
    : processState_(std::move(processState)),
      openFileState_(std::move(openFileState)),
      liveSettings_(std::move(liveSettings)) {}

AIToolCleanupGuard AIToolCleanupGuard::live(CleanupProbeSettings settings) {
  // The process probe builds a new snapshot on each call. Passing the settings as the third
  // argument as well lets `questionProcessProbe` build one snapshot for a whole question instead.
  return AIToolCleanupGuard(
      [settings](AITool tool) {
        CleanupProcessSnapshot snapshot(CleanupProcessSnapshot::Sources::system(settings));
        return snapshot.aiToolActivity(tool);
      },
      [settings](const std::string& path) { return liveOpenFileState(path, settings); }, settings);
}

AIToolCleanupGuard AIToolCleanupGuard::withCapturedProcessSnapshot(
    std::shared_ptr<CleanupProcessSnapshot> snapshot, CleanupProbeSettings settings) {
  // The probe shares ownership of the snapshot and asks that same one for as long as the guard or
  // a copy lives. No live settings are passed on, since `questionProcessProbe` would then replace
  // the captured snapshot with a new one. Open files are still looked up at each call.
  return AIToolCleanupGuard(
      [snapshot = std::move(snapshot)](AITool tool) { return snapshot->aiToolActivity(tool); },
      [settings = std::move(settings)](const std::string& path) {
        return liveOpenFileState(path, settings);
      });
}

AIToolCleanupGuard AIToolCleanupGuard::withUserFolders(UserFolders folders) const {
  AIToolCleanupGuard guard = *this;
  guard.userFolders_ = std::move(folders);
  return guard;
}

UserFolders AIToolCleanupGuard::foldersFor(std::string_view home) const {
  return Detail::foldersJudging(userFolders_, home);
}

AIToolCleanupActivity AIToolCleanupGuard::state(AITool tool) const {
  return processState_(tool);
}

AIToolCleanupActivity AIToolCleanupGuard::openFileActivity(const std::string& path) const {
  return openFileState_(path);
}

AIToolCleanupGuard::ProcessState AIToolCleanupGuard::questionProcessProbe() const {
  if (!liveSettings_) {
    return processState_;
  }
  // One snapshot serves all tools of a question: for two tools, `processState_` of a live guard
  // would build two. The returned probe keeps it alive after this function ends.
  auto snapshot = std::make_shared<CleanupProcessSnapshot>(
      CleanupProcessSnapshot::Sources::system(*liveSettings_));
  return [snapshot](AITool tool) { return snapshot->aiToolActivity(tool); };
}

std::optional<std::string> AIToolCleanupGuard::processReason(const std::vector<AITool>& tools,
                                                             const ProcessState& probe) {
  // The first tool that blocks decides, in list order: an unknown answer followed by a busy one
  // gives `probeUnknown`, and later tools are not asked. An empty list blocks nothing.
  for (const AITool tool : tools) {
    if (std::optional<std::string> code =
            blockingCode(probe(tool), Reason::inUse, Reason::probeUnknown)) {
      return code;
    }
  }
  return std::nullopt;
}

std::optional<std::string> AIToolCleanupGuard::previewReason(
    std::string_view path, std::string_view home, const std::vector<AITool>& tools) const {
  // Checked on the path as given, before it is normalized and resolved for the comparison below.
  if (!AIToolCleanupScanner::isPhysical(path)) {
    return reason(Reason::dedicatedPreviewRequired);
  }
  const std::string physical = AIToolCleanupScanner::physicalPath(PathGate::normalize(path));
  const std::shared_ptr<const Detail::AIToolRoots> table = Detail::aiToolRoots(foldersFor(home));
  // Refers into `table`, which has to stay in scope while the targets are compared.
  const std::vector<std::string>& targets = table->cacheTargets;
  const bool inCacheFolder = std::any_of(targets.begin(), targets.end(), [&](const auto& target) {
    return Path::isEqualOrUnder(physical, target);
  });
  // Only a cache target itself or something under it may go on to the process check; other paths
  // of a tool are turned away whether or not the tool runs.
  if (!inCacheFolder) {
    return reason(Reason::dedicatedPreviewRequired);
  }
  return processReason(tools, questionProcessProbe());
}

std::optional<std::string> AIToolCleanupGuard::previewBlockingReason(std::string_view path,
                                                                     std::string_view home) const {
  // Asked about every item of a scan: the guard's own folders are not copied for it.
  std::optional<UserFolders> defaults;
  // Open files are not asked about here; `blockingReason` for a path adds that check.
  const std::vector<AITool> tools =
      affectedTools(path, Detail::foldersJudging(userFolders_, home, defaults));
  if (tools.empty()) {
    return std::nullopt;
  }
  return previewReason(path, home, tools);
}

std::optional<std::string> AIToolCleanupGuard::blockingReason(std::string_view path,
                                                              std::string_view home) const {
  const std::vector<AITool> tools = affectedTools(path, foldersFor(home));
  if (tools.empty()) {
    return std::nullopt;
  }
  if (std::optional<std::string> previewBlocked = previewReason(path, home, tools)) {
    return previewBlocked;
  }
  return blockingCode(openFileState_(std::string(path)), Reason::openFiles,
                      Reason::handleProbeUnknown);
}

std::optional<std::string> AIToolCleanupGuard::blockingReason(const AICleanupCandidate& candidate,
                                                              std::string_view home) const {
  // Starts from the candidate's own tool, so there is a tool to check even when no resource path
  // maps to one. The set drops duplicates when several resources concern the same tool.
  std::set<AITool> concerned = {candidate.tool};
  for (const AIResource& resource : candidate.resources) {
    for (const AITool tool : affectedTools(resource.path, foldersFor(home))) {
      concerned.insert(tool);
    }
  }
  // A running model runtime does not hold back removing its models; open model files still do.
  const bool onlyOllamaModel =
      candidate.kind == AIDataKind::model && concerned == std::set<AITool>{AITool::ollama};
  // The exemption needs `ollama` to be the only tool concerned: a model with one resource that
  // also concerns a second tool has two entries in the set, and both are then checked for running
  // processes.
  if (!onlyOllamaModel) {
    if (std::optional<std::string> running = processReason(
            std::vector<AITool>(concerned.begin(), concerned.end()), questionProcessProbe())) {
      return running;
    }
  }
  for (const AIResource& resource : candidate.resources) {
    if (std::optional<std::string> code = blockingCode(
            openFileState_(resource.path), Reason::openFiles, Reason::handleProbeUnknown)) {
      return code;
    }
  }
  return std::nullopt;
}

std::optional<std::string> AIToolCleanupGuard::blockingReasonForExplicitRemoval(
    const UninstallFileBoundary::Snapshot& snapshot, std::string_view home) const {
  const std::vector<AITool> tools = affectedTools(snapshot.path, foldersFor(home));
  if (tools.empty()) {
    return std::nullopt;
  }
  // Labels the candidate only; the candidate question works out the affected tools again from the
  // path, so the others are still checked.
  const AITool tool = tools.front();
  if (!AIToolCleanupScanner::isPhysical(snapshot.path)) {
    return reason(Reason::changed);
  }
  auto capture = AIResource::capture(snapshot.path, 0);
  if (!capture) {
    return reason(Reason::changed);
  }
  const UninstallFileBoundary::Snapshot& captured = capture->boundary;
  // The fresh capture must describe the very item the caller recorded, or the checks below would
  // judge another one. `name` is not compared because it is the last component of `path`.
  if (captured.path != snapshot.path || captured.parentPath != snapshot.parentPath ||
      captured.parent != snapshot.parent || captured.item != snapshot.item) {
    return reason(Reason::changed);
  }
  const AIResource resource = *capture;
  // The `leftover` kind keeps the model exemption from applying, so running processes are checked
  // for each tool concerned.
  const AICleanupCandidate candidate = AICleanupCandidate::make({
      .id = std::string(rawValue(tool)) + ":leftover:" + snapshot.path,
      .tool = tool,
      .kind = AIDataKind::leftover,
      .title = std::string(name(tool)),
      .resources = {resource},
      .state = AICandidateState::ready,
      .reason = "explicit_removal",
      .lastActivity = std::nullopt,
      .metadata = {},
      .contextPath = snapshot.path,
  });
  if (std::optional<std::string> blocked = blockingReason(candidate, home)) {
    return blocked;
  }
  // Repeated after the probes, because the item may have been swapped or altered while they ran.
  // Any failure of `validate`, even a missing item, is reported as `changed`.
  if (!UninstallFileBoundary::validate(snapshot) ||
      !AIToolCleanupExecutor::resourceStillMatches(resource)) {
    return reason(Reason::changed);
  }
  return std::nullopt;
}

}  // namespace corvane

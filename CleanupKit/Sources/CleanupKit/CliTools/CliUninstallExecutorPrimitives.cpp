// The operations every removal route shares: running a command, moving one path to the Trash,
// and the rule that stops a sequence.
#include <algorithm>
#include <cerrno>
#include <variant>

#include <sys/stat.h>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/CliTools/CliToolCommands.hpp>
#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <CleanupKit/CliTools/Detail/CliProductData.hpp>
#include <CleanupKit/CliTools/UninstallCommandFailure.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathReclaimDeduper.hpp>
#include <CleanupKit/Uninstall/UninstallSystemTrash.hpp>
#include <PlatformKit/ProcessRunner.hpp>

namespace corvane {
namespace {

// May the link be moved now, as itself? No AI tool that its location or its target concerns may be
// running or hold it open, and it must still be the link that was snapshotted. Moving it never
// touches the tool's data, so it need not be a physical file of that data.
std::optional<std::string> linkBlockingReason(const AIToolCleanupGuard& guard,
                                              const UninstallFileBoundary::Snapshot& link,
                                              const PlatformContext& context) {
  const std::string& home = context.homeDirectory;
  const std::vector<AITool> tools =
      AIToolCleanupGuard::affectedTools(link.path, context.userFolders(home));
  // `tools.front()` below needs at least one element, so a link that concerns no AI tool leaves
  // here with nothing to block it.
  if (tools.empty()) {
    return std::nullopt;
  }
  AIResource resource;
  resource.path = link.path;
  resource.boundary = link;
  // The guard judges candidates, so the link is wrapped in one that carries the first affected
  // tool, the link's own path and its snapshot.
  const AICleanupCandidate candidate = AICleanupCandidate::make({
      .id = std::nullopt,
      .tool = tools.front(),
      .kind = AIDataKind::leftover,
      .title = std::string(name(tools.front())),
      .resources = {resource},
      .state = AICandidateState::ready,
      .reason = "explicit_removal",
      .lastActivity = std::nullopt,
      .metadata = {},
      .cliTool = std::nullopt,
      .contextPath = link.path,
  });
  if (std::optional<std::string> blocked = guard.blockingReason(candidate, home)) {
    return blocked;
  }
  // Checked after the guard, so a link replaced in the meantime is still noticed. `trashPath`
  // turns "changed" into "ai_cleanup_changed:" plus the path.
  if (!UninstallFileBoundary::validate(link)) {
    return std::string("changed");
  }
  return std::nullopt;
}

std::string errorText(const UninstallSystemTrash::Error& error, const std::string& path) {
  if (std::holds_alternative<UninstallSystemTrash::Cancellation>(error)) {
    return std::string(CliUninstallExecutor::cancelledError);
  }
  return UninstallSystemTrash::classify(error, path).description();
}

// Sets the errors alone and leaves steps, trashed paths and freed bytes at their defaults, so a
// refusal lists nothing as moved.
CliUninstallExecutor::TrashOutcome refused(std::string error) {
  return CliUninstallExecutor::TrashOutcome{.errors = {std::move(error)}};
}

}  // namespace

// Folds every bad ending of a command into a non-zero status with a failure code. A command that
// cannot be launched gets -1 and the launch code directly; a flagged run or a non-zero exit goes
// through `UninstallCommandFailure::code`.
CliUninstallExecutor::ProcOut CliUninstallExecutor::runCapture(
    const std::vector<std::string>& command, double timeout,
    const CancellationToken& cancellation) {
  const ProcessRunner::Outcome outcome = ProcessRunner::runSync(
      command, std::nullopt, std::nullopt, timeout,
      ProcessOutputLimits(CliToolInventory::stdoutLimitBytes, CliToolInventory::stderrLimitBytes),
      cancellationPoll(cancellation));
  if (!outcome) {
    return ProcOut{.status = -1, .stdout = {}, .failureCode = std::string(launchFailedCode)};
  }
  const ProcessRunResult& run = *outcome;
  const bool flagged = run.timedOut || run.wasCancelled || run.outputLimitExceeded;
  ProcOut result;
  // Exit code 0 with a flag set becomes -1, so status 0 stands for a clean run only. Exit code 1
  // stays 1, flagged or not.
  result.status = run.exitCode != 0 ? run.exitCode : (flagged ? -1 : 0);
  result.stdout = run.stdoutString();
  if (run.exitCode != 0 || flagged) {
    // The runner's flags outrank the error text, because a command that was cut short may have
    // written nothing that explains it. If several are set, the timeout wins, then the
    // cancellation.
    const std::string reason = run.timedOut              ? "timeout"
                               : run.wasCancelled        ? "cancelled"
                               : run.outputLimitExceeded ? "output_limit"
                                                         : run.stderrString();
    result.failureCode = UninstallCommandFailure::code(reason, result.status);
  }
  return result;
}

// The checks run from the path to the item: existence, path rules, product data, snapshot, AI
// tools, and then the move. Each refusal returns before the move is tried. A path that is already
// gone gives a step and no error, so removing it twice is not a failure.
CliUninstallExecutor::TrashOutcome CliUninstallExecutor::trashPath(
    const std::string& path, std::uint64_t bytesHint,
    const std::optional<UninstallFileBoundary::Snapshot>& snapshot,
    const CancellationToken& cancellation) const {
  const PlatformContext& context = configuration_.environment.context;
  struct stat status {};
  const bool listed = ::lstat(path.c_str(), &status) == 0;
  // Only ENOENT counts as already gone. Another `lstat` failure, such as EACCES, goes on with
  // `isLink` false and is left to the checks below, so it is not reported as a missing path.
  if (!listed && errno == ENOENT) {
    return TrashOutcome{.steps = {"skip missing " + path}};
  }
  // A link moves as itself, so it is judged where it lies, never by what it points to.
  const bool isLink = listed && S_ISLNK(status.st_mode);
  const std::string located =
      isLink ? PathReclaimDeduper::unitKey(path) : PathGate::normalize(path);
  if (!PathGate::isSafeToTrash(located, std::nullopt, context)) {
    return refused(std::string(blockedPrefix) + path);
  }
  // Tested on the path as written and on the located one, since a link among the parent folders
  // can make them differ; either one is enough to refuse.
  if (Detail::isProductData(PathGate::standardizeOnly(path), context) ||
      Detail::isProductData(located, context)) {
    return refused(std::string(protectedDataError));
  }
  // A snapshot from the caller is used as it is, which ties the guard and the move to the item
  // recorded then. Without one, the item is recorded now.
  UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot> taken =
      snapshot ? UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot>(*snapshot)
               : UninstallFileBoundary::snapshot(path);
  if (!taken) {
    return refused(taken.error().description());
  }
  const AIToolCleanupGuard& guard = configuration_.aiToolCleanupGuard;
  // The kind comes from the snapshot and not from `isLink`, because the snapshot is what gets
  // moved and a caller's one may be older than the `lstat` above.
  if (const std::optional<std::string> reason =
          taken->item.kind == S_IFLNK
              ? linkBlockingReason(guard, *taken, context)
              : guard.blockingReasonForExplicitRemoval(*taken, context.homeDirectory)) {
    return refused("ai_cleanup_" + *reason + ":" + path);
  }
  const UninstallSystemTrash::Outcome<std::string> moved =
      UninstallSystemTrash::move(*taken, cancellation, UninstallSystemTrash::ordinaryMove(context));
  if (!moved) {
    return refused(errorText(moved.error(), path));
  }
  // The freed figure is the caller's hint passed through; nothing is measured here.
  return TrashOutcome{.steps = {"trash " + path}, .trashed = {path}, .freed = bytesHint};
}

// Compares the part before the first ":", so a code followed by ":/some/path" still matches.
// Without a colon `find` gives `npos` and `substr` keeps the whole text. One such error is enough
// to stop; other failures do not count.
bool CliUninstallExecutor::requiresStopping(const std::vector<std::string>& errors) {
  return std::ranges::any_of(errors, [](const std::string& error) {
    const std::string_view code = std::string_view(error).substr(0, error.find(':'));
    return code == UninstallSystemTrash::authorizationCancelledCode ||
           code == UninstallSystemTrash::resultUnknownCode;
  });
}

}  // namespace corvane

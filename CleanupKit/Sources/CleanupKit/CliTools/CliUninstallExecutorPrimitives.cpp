// The operations every removal route shares: running a command, moving one path to the Trash,
// and the rule that stops a sequence.
#include <algorithm>
#include <cerrno>
#include <variant>

#include <sys/stat.h>

#include <CleanupKit/CliTools/CliToolCommands.hpp>
#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <CleanupKit/CliTools/UninstallCommandFailure.hpp>
#include <CleanupKit/Execution/ProcessRunner.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/UninstallSystemTrash.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// The product's own data: a "corvane" folder under a Library folder, or one of the context's
// product folders (XDG data, bundle-id data, config), as written or resolved.
bool isProductData(const std::string& path, const std::string& normalized,
                   const PlatformContext& context) {
  for (const std::string& form : {normalized, path}) {
    const std::string lower = Text::lowercased(form);
    if (lower.find("corvane") != std::string::npos &&
        lower.find("/library/") != std::string::npos) {
      return true;
    }
  }
  const std::string written = Path::standardize(path);
  for (const std::string& folder :
       {context.productDataFolder(), context.bundleDataFolder(),
        Path::appendingComponent(context.configHome, PlatformContext::productFolderName)}) {
    for (const std::string& root : {Path::standardize(folder), PathGate::normalize(folder)}) {
      if (Path::isEqualOrUnder(normalized, root) || Path::isEqualOrUnder(written, root)) {
        return true;
      }
    }
  }
  return false;
}

std::string errorText(const UninstallSystemTrash::Error& error, const std::string& path) {
  if (std::holds_alternative<UninstallSystemTrash::Cancellation>(error)) {
    return std::string(CliUninstallExecutor::cancelledError);
  }
  return UninstallSystemTrash::classify(error, path).description();
}

CliUninstallExecutor::TrashOutcome refused(std::string error) {
  return CliUninstallExecutor::TrashOutcome{.errors = {std::move(error)}};
}

}  // namespace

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
  result.status = run.exitCode != 0 ? run.exitCode : (flagged ? -1 : 0);
  result.stdout = run.stdoutString();
  if (run.exitCode != 0 || flagged) {
    const std::string reason = run.timedOut              ? "timeout"
                               : run.wasCancelled        ? "cancelled"
                               : run.outputLimitExceeded ? "output_limit"
                                                         : run.stderrString();
    result.failureCode = UninstallCommandFailure::code(reason, result.status);
  }
  return result;
}

CliUninstallExecutor::TrashOutcome CliUninstallExecutor::trashPath(
    const std::string& path, std::uint64_t bytesHint,
    const std::optional<UninstallFileBoundary::Snapshot>& snapshot,
    const CancellationToken& cancellation) const {
  const PlatformContext& context = configuration_.environment.context;
  const std::string normalized = PathGate::normalize(path);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT) {
    return TrashOutcome{.steps = {"skip missing " + path}};
  }
  if (!PathGate::isSafeToTrash(normalized, std::nullopt, context)) {
    return refused(std::string(blockedPrefix) + path);
  }
  if (isProductData(path, normalized, context)) {
    return refused(std::string(protectedDataError));
  }
  UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot> taken =
      snapshot ? UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot>(*snapshot)
               : UninstallFileBoundary::snapshot(path);
  if (!taken) {
    return refused(taken.error().description());
  }
  if (const std::optional<std::string> reason =
          configuration_.aiToolCleanupGuard.blockingReasonForExplicitRemoval(
              *taken, context.homeDirectory)) {
    return refused("ai_cleanup_" + *reason + ":" + path);
  }
  const UninstallSystemTrash::Outcome<std::string> moved =
      UninstallSystemTrash::move(*taken, cancellation, UninstallSystemTrash::ordinaryMove(context));
  if (!moved) {
    return refused(errorText(moved.error(), path));
  }
  return TrashOutcome{.steps = {"trash " + path}, .trashed = {path}, .freed = bytesHint};
}

bool CliUninstallExecutor::requiresStopping(const std::vector<std::string>& errors) {
  return std::ranges::any_of(errors, [](const std::string& error) {
    const std::string_view code = std::string_view(error).substr(0, error.find(':'));
    return code == UninstallSystemTrash::authorizationCancelledCode ||
           code == UninstallSystemTrash::resultUnknownCode;
  });
}

}  // namespace corvane

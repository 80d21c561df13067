// Turns a confirmed uninstall preview into Trash moves: leases the paths, records a boundary
// snapshot of every item, quits the application when its bundle is among the items, then moves
// the items one by one with the user's rights, the bundle first. Only the bundle directly in the
// system's applications folder falls back to the privileged helper after a permission refusal.
// Residual items move only once the bundle is gone, so a failed bundle move leaves the user's
// data in place. Nothing is deleted outright and nothing is rolled back.
//
// Runs run one at a time on the executor's own serial executor; overlapping runs are kept apart
// by the path lease, the later one getting the busy result.
#pragma once

#include <array>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Uninstall/UninstallPrivilegedTrash.hpp>
#include <CleanupKit/Uninstall/UninstallSystemTrash.hpp>
#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/SerialExecutor.hpp>

namespace corvane {

class UninstallExecutor {
 public:
  // Whole-run texts of `errors`.
  static constexpr std::string_view nothingSelectedError = "没有勾选任何项";
  static constexpr std::string_view busyError = "resource_mutation_busy";
  static constexpr std::string_view stillRunningError =
      "应用仍在运行；未移动任何文件。请确认是否强制退出并继续。";
  static constexpr std::string_view cancelledError = "cancelled";
  // Followed directly by the residual's path.
  static constexpr std::string_view dataPreservedPrefix = "uninstall_data_preserved:";
  static constexpr std::string_view nothingMovedError =
      "未能移动任何项目（可能无权限或文件被占用）";
  // Item codes of the executor's own.
  static constexpr std::string_view blockedCode = "blocked";
  static constexpr std::string_view containerUnverifiedCode = "uninstall_container_unverified";
  // Failure codes that stop every later item of the run.
  static constexpr std::array<std::string_view, 3> haltingCodes = {
      UninstallSystemTrash::authorizationCancelledCode, UninstallSystemTrash::resultUnknownCode,
      UninstallPrivilegedTrash::recoveryRequiredCode};

  enum class QuitOutcome { notRunning, terminated, stillRunning };

  struct Configuration {
    // The home, Trash, system root and monotonic clock of the run.
    PlatformContext context;
    ResourceMutationCoordinator* coordinator = nullptr;
    const NotificationCenter* notificationCenter = nullptr;
    AIToolCleanupGuard aiToolCleanupGuard;
    // Nothing: the client installed when the move happens, so one installed after the executor
    // was made still serves it.
    std::shared_ptr<UninstallPrivilegedTrash::Client> helperClient;
    // Where running processes are read.
    std::string procRoot;

    // The machine's collaborators for `context`: the shared lease table and notification centre,
    // the live AI tool guard, the installed helper client (else the unavailable stand-in), /proc.
    [[nodiscard]] static Configuration live(const PlatformContext& context);
  };

  explicit UninstallExecutor(Configuration configuration);
  UninstallExecutor(const UninstallExecutor&) = delete;
  UninstallExecutor& operator=(const UninstallExecutor&) = delete;
  // Finishes the runs still queued.
  ~UninstallExecutor();

  // The executor of the machine's context, created on first use.
  [[nodiscard]] static UninstallExecutor& shared();

  // Queues a run over the selected `items` of the application at `appBundlePath` and answers its
  // result; without `targetIdentity` one is built from the bundle (`legacyIdentity`). With
  // `forceQuitIfNeeded` the application is killed when it does not quit. Never fails: every
  // problem ends up inside the result.
  [[nodiscard]] std::future<CleanupResult> trash(
      std::vector<CleanableItem> items, std::string appBundlePath,
      std::optional<UninstallTargetIdentity> targetIdentity, bool forceQuitIfNeeded,
      CancellationToken cancellation = {});

  // A minimal identity for the bundle at `bundlePath`: its identifier (declared, else
  // "unknown." and the file name without extension), its "CFBundleName" (else the file name
  // without extension), no residual paths.
  [[nodiscard]] static UninstallTargetIdentity legacyIdentity(std::string_view bundlePath);

 private:
  using MoveOutcome = Expected<void, UninstallSystemTrash::Error>;

  // Asks the processes of this user whose program lies inside the bundle to quit (SIGTERM; with
  // `force` SIGKILL) and waits 5 s (force: 2 s, then SIGKILL again and 300 ms more) for them to
  // end. A process is held by a pidfd from when it matched, so a reused pid is never signalled.
  [[nodiscard]] QuitOutcome quitIfRunning(const std::string& appPath, bool force,
                                          const CancellationToken& cancellation) const;

  [[nodiscard]] CleanupResult run(const std::vector<CleanableItem>& items,
                                  const std::string& appBundlePath,
                                  const std::optional<UninstallTargetIdentity>& targetIdentity,
                                  bool forceQuitIfNeeded,
                                  const CancellationToken& cancellation) const;
  // Moves one item after the gate, bundle and guard checks; the privileged fallback for the
  // bundle directly in the applications folder.
  [[nodiscard]] MoveOutcome trashUserLevel(const UninstallFileBoundary::Snapshot& snapshot,
                                           const UninstallTargetIdentity& target,
                                           const CancellationToken& cancellation) const;
  // The failure of an item the uninstall gate refused: a container's retention reason, else why
  // it may not go.
  [[nodiscard]] UninstallFileBoundary::Failure refusal(
      const UninstallFileBoundary::Snapshot& snapshot, const std::string& resolvedPath,
      const UninstallTargetIdentity& target) const;
  // A permission refusal of the user's own move of the bundle directly in the applications
  // folder, or of the application folder directly in /opt, which the helper may carry out
  // instead.
  [[nodiscard]] bool allowsPrivilegedRoute(const UninstallSystemTrash::Error& error,
                                           const UninstallFileBoundary::Snapshot& snapshot,
                                           bool isBundle) const;

  Configuration configuration_;
  SerialExecutor executor_{"corvane.uninstall"};  // last, so queued runs finish first
};

template <>
struct RawValues<UninstallExecutor::QuitOutcome> {
  static constexpr std::array<std::string_view, 3> values = {"notRunning", "terminated",
                                                             "stillRunning"};
};

}  // namespace corvane

// Carries out a confirmed junk cleanup: moves the selected items to the user's Trash, or removes
// them for good when they already lie in it, and reports what happened as one `CleanupResult`.
// It is the last line of defence of the cleanup road: it leases every path, then checks each path
// again right before touching it, in a fixed order (cancellation, the orphan proof, existence,
// the path gate, a first identity capture, the browser and AI tool guards, the occupancy hook,
// Trash eligibility, a second identity capture that must equal the first), and leaves anything
// doubtful in place with a record of why.
//
// The path gate judges both the path as written and the location that the move really takes
// (the physical folder of the first capture joined with the item's name, against the resolved
// home), so a folder swapped for a link cannot steer a move into personal data.
//
// Runs run one at a time on the executor's own serial executor; two runs over overlapping paths
// are kept apart by the lease, the later one getting the busy result.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/ContainerOwnership.hpp>
#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <CleanupKit/Execution/TrashExecutorIdentity.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Guards/BrowserCleanupGuard.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/SerialExecutor.hpp>

namespace corvane {

class TrashExecutor {
 public:
  // Receives the share of items begun, 0 to 1, on the executor's thread; must not block.
  using ProgressHandler = std::function<void(double)>;
  using CancellationCheck = std::function<bool()>;
  // Moves the captured item (itself, not what a link points to) to the Trash, renaming it out of
  // the folder that the capture found, and only while that folder and the item are still the
  // captured nodes; otherwise fails with `identityChangedError`.
  using Recycle = std::function<Status(const ExecutionIdentitySnapshot&)>;
  // A reason the path may not be moved now, or nothing.
  using OccupancyGuard = std::function<std::optional<std::string>(const std::string&)>;

  // The texts that lead refusals of a path, each followed by the path.
  struct TrashError {
    static constexpr std::string_view missing = "路径不存在：";
    static constexpr std::string_view blocked = "安全策略拒绝：";
    static constexpr std::string_view changed = "路径身份已变化，已拒绝清理：";
    // Leads a path that the gate refused when the run was confirmed.
    static constexpr std::string_view rejectedByGate = "未处理，执行前检查未通过：";
  };
  // The codes that end a refusal of an item's path ("<name> · <path>: <code>").
  static constexpr std::string_view permissionDeniedCode = "cleanup_permission_denied";
  // Followed by the AI tool guard's reason code.
  static constexpr std::string_view aiCleanupPrefix = "ai_cleanup_";
  // The error of a path refused because no positive orphan proof holds for it.
  static constexpr std::string_view orphanRefusal =
      "应用或 CLI 仍在使用该目录，或缺少可核验的卸载证据；已阻止清理 ";
  static constexpr std::string_view cancelledRefusal = "已取消，未处理 ";
  static constexpr std::string_view busyError = "resource_mutation_busy";
  // The message of a `Recycle` error that found the item or its folder no longer captured.
  static constexpr std::string_view identityChangedError = "target_identity_changed";
  // The refusal of an item that is, or holds, the mount point of another file system: moving it
  // would carry that file system along, and removing it would reach into it.
  static constexpr std::string_view mountPointRefusal = "cleanup_mount_point";
  // The refusal of a removal from a Trash whose folders are links or open to others.
  static constexpr std::string_view unsafeTrashRefusal = "cleanup_trash_unsafe";

  // What the orphan proof asks of the application and tool inventories; `live` answers each
  // from the executor's context.
  struct OrphanSources {
    // The installed applications, system ones included, unmeasured.
    std::function<std::vector<InstalledApp>(const CancellationCheck&)> installedApps;
    // Verdicts on every container of the home for the given applications.
    std::function<std::vector<ContainerOwnership>(
        std::string_view home, const std::vector<InstalledApp>&, const CancellationCheck&)>
        containers;
    // A fresh verdict on one container.
    std::function<ContainerOwnership(std::string_view path, bool isGroupContainer,
                                     const std::vector<InstalledApp>&)>
        inspectContainer;
    // The command-line tools, unmeasured.
    std::function<std::vector<CliTool>(const CancellationCheck&)> cliTools;
    // The path is exactly a command-line tool's data folder of the home.
    std::function<bool(std::string_view path, std::string_view home)> isCLIDataRoot;
    // The verified-orphan container that makes a Library entry a leftover, or nothing.
    std::function<std::optional<ContainerOwnership>(std::string_view name, std::string_view path,
                                                    const std::vector<InstalledApp>&,
                                                    const std::vector<ContainerOwnership>&)>
        libraryOrphanOwner;
    // The inventory proves the tool owning the data folder gone.
    std::function<bool(std::string_view path, const std::optional<std::vector<CliTool>>&,
                       std::string_view home)>
        isVerifiedCLIDataOrphan;
    // Some Flatpak installation or snapd may still hold the application, read afresh.
    std::function<bool(const SandboxedApp&)> sandboxedAppMayBeInstalled;

    [[nodiscard]] static OrphanSources live(const PlatformContext& context);
  };

  struct Configuration {
    // The home folder (the execution home) and the user's Trash folder.
    PlatformContext context;
    Recycle recycle;
    BrowserCleanupGuard browserCleanupGuard;
    AIToolCleanupGuard aiToolCleanupGuard;
    OccupancyGuard occupancyGuard;
    OrphanSources orphanSources;
    ResourceMutationCoordinator* coordinator = nullptr;
    const NotificationCenter* notificationCenter = nullptr;

    // The live collaborators for `context`: moves through the descriptor file boundary into the
    // freedesktop Trash, live guards, the live occupancy check (`LiveOccupancy`), the shared lease
    // table and notification centre.
    [[nodiscard]] static Configuration live(const PlatformContext& context);
  };

  explicit TrashExecutor(Configuration configuration);
  TrashExecutor(const TrashExecutor&) = delete;
  TrashExecutor& operator=(const TrashExecutor&) = delete;
  // Finishes the runs still queued.
  ~TrashExecutor();

  // Queues a run over `items` and answers its result. Only selected items whose risk is not
  // `skip` take part; with none, the result is empty and nothing is leased, reported or posted.
  // A refused lease fails every path as busy with nothing touched. `cancellation` is seen before
  // every item and every path: the rest of the current item is reported cancelled, later items
  // not at all. The lease is released and the changed paths are posted before the result is
  // delivered. Never fails: every problem ends up inside the result.
  [[nodiscard]] std::future<CleanupResult> trash(std::vector<CleanableItem> items,
                                                 ProgressHandler onProgress = {},
                                                 CancellationToken cancellation = {});

  // The execution home (the context's home folder).
  [[nodiscard]] const std::string& executionHome() const {
    return configuration_.context.homeDirectory;
  }

 private:
  struct RunInputs;
  struct ItemOutcome;

  [[nodiscard]] CleanupResult run(const std::vector<CleanableItem>& items,
                                  const ProgressHandler& onProgress,
                                  const CancellationToken& cancellation) const;
  [[nodiscard]] ItemOutcome trashItem(const CleanableItem& item, const RunInputs& inputs) const;
  // Runs the checks on one path of `item` and moves it, recording the outcome in `outcome`.
  void trashPath(const CleanableItem& item, const std::string& path, const RunInputs& inputs,
                 ItemOutcome& outcome) const;
  [[nodiscard]] bool orphanProofHolds(const std::string& path, const RunInputs& inputs) const;
  // The gate for one location: for an item of the Trash lying in the Trash folder, the location
  // must lie there too; otherwise the orphan rule for leftovers and the Trash rule for the rest.
  [[nodiscard]] bool passesGate(CleanupCategory category, bool inTrash, std::string_view path,
                                std::string_view home, const RunInputs& inputs) const;
  // A physical location inside the home's Documents, Desktop, Downloads or Pictures (of the
  // resolved `home`) is reached only by the installer package and large-file rules. The gate
  // also admits entries of a LaunchAgents or bin folder that resolves elsewhere, so a folder
  // swapped for a link would otherwise still steer a move into personal data.
  [[nodiscard]] bool mayReachPersonalFolders(std::string_view location,
                                             std::string_view home) const;
  // The path, as written, lies inside the user's Trash folder.
  [[nodiscard]] bool liesInTrash(std::string_view path) const;
  // Moves or removes the captured path, the last step; records the outcome in `outcome`.
  void movePath(const CleanableItem& item, const std::string& path,
                const ExecutionIdentitySnapshot& captured, bool removesForGood,
                std::uint64_t measuredSize, ItemOutcome& outcome) const;

  Configuration configuration_;
  SerialExecutor executor_{"corvane.trash"};  // last, so queued runs finish before the rest goes
};

}  // namespace corvane

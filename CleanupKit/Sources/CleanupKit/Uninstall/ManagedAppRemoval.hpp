// Removing an application whose source manages it, the way Linux removes it: a Debian package
// through PackageKit (which asks polkit for an administrator), a Flatpak with
// `flatpak uninstall --user|--system --noninteractive <ref>`, a snap with `snap remove <name>`.
// Commands run as argument vectors, never through a shell. A plan, made before the user
// confirms, says what the removal will do or why it is refused; the run carries it out. The
// application's data is no business of this type: the uninstall moves it to the Trash afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

enum class RemovalRoute {
  trash,            // the bundle, AppImage or home install moves to the user's Trash
  privilegedTrash,  // an unowned folder under /opt moves to the Trash through the helper
  packageManager,   // PackageKit removes the Debian package
  flatpak,          // the flatpak command uninstalls the ref
  snap,             // the snap command removes the snap
  none,             // nothing here can remove it
};

struct RemovalPlan {
  RemovalRoute route = RemovalRoute::trash;
  // packageManager: the package, and every package the removal takes (itself first) with their
  // installed size, from PackageKit's simulation.
  std::string package;
  std::vector<std::string> packages;
  std::uint64_t packageBytes = 0;
  // flatpak and snap: the argument vector that runs. packageManager without PackageKit: the
  // command the user can run instead ("sudo apt remove <package>").
  std::vector<std::string> command;
  // Why the application itself cannot be removed here, as a code; empty when it can:
  // "package_protected" (Essential, or priority required or important), "package_session" (the
  // running desktop session needs a package the removal takes; `refusalDetail` names it),
  // "package_manager_missing" (no PackageKit), "package_missing" (no such installed package),
  // "package_check_failed" (the simulation failed; `refusalDetail` says why), "command_missing"
  // (no flatpak or snap program), "invalid_reference" (a name the command must not be given),
  // "unmanaged" (installed outside any package).
  std::string refusal;
  std::string refusalDetail;

  bool operator==(const RemovalPlan&) const = default;
  [[nodiscard]] bool isRefused() const { return !refusal.empty(); }
};

class ManagedAppRemoval {
 public:
  struct Settings {
    // Where the flatpak and snap programs are looked for, in order.
    std::vector<std::string> searchPath;
    // PackageKit's bus: empty for the system bus.
    std::string packageKitBus;
    // The processes whose programs the desktop session needs.
    std::string procRoot = "/proc";
  };
  // A failed run: a code for the interface's error table and what the tool said.
  struct Failure {
    std::string code;
    std::string details;
    bool operator==(const Failure&) const = default;
  };

  ManagedAppRemoval(Settings settings, PlatformContext context);

  // The machine's: this process's PATH, the system bus, /proc.
  [[nodiscard]] static std::shared_ptr<const ManagedAppRemoval> live(
      const PlatformContext& context);

  // How `app` itself leaves.
  [[nodiscard]] static RemovalRoute routeFor(const InstalledApp& app);

  // What removing `app` will do, or why it is refused; blocks (PackageKit's simulation).
  [[nodiscard]] RemovalPlan plan(const InstalledApp& app,
                                 const CancellationToken& cancellation) const;

  // Removes `app` itself as `plan` says, checking again first: a package that vanished since the
  // plan, a simulation that now takes other packages than the plan's ("package_set_changed",
  // the details naming the new set), a Flatpak or snap no longer installed as listed or whose
  // command changed ("app_not_installed"), a refusal of polkit, a failed or cancelled
  // transaction or command is a failure, with the codes "package_missing",
  // "package_not_authorized", "package_failed", "cancelled", "command_failed" and the plan's own
  // refusal codes. Only for the managed routes.
  [[nodiscard]] Expected<void, Failure> run(const InstalledApp& app, const RemovalPlan& plan,
                                            const CancellationToken& cancellation) const;

 private:
  [[nodiscard]] RemovalPlan packagePlan(const InstalledApp& app,
                                        const CancellationToken& cancellation) const;
  [[nodiscard]] std::string findProgram(std::string_view name) const;
  // The Flatpak's ref is deployed in its installation, or the snap is installed.
  [[nodiscard]] bool isInstalledAsListed(const InstalledApp& app) const;
  // The packages owning the programs of this user's running processes.
  [[nodiscard]] std::set<std::string> sessionPackages() const;

  Settings settings_;
  PlatformContext context_;
};

}  // namespace corvane

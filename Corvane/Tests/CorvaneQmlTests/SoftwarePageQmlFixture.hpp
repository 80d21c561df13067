// The software page's fixture for QML tests: a real software service on the application's main
// queue whose inventories list a fixed set of applications (every size tier, a partly measured,
// an unmeasurable and a protected one, and this application itself) and command-line tools, a
// listing that can hold until released, and the page model over it on the application's
// navigator.
#pragma once

#include <QObject>
#include <QVariantList>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Software/SoftwarePageModel.hpp"

// Runs a real software service and page model over invented inventories, so QML tests meet the
// service's own handling of listings, sizes and results. A reset builds a folder, a state, the
// service and the model, in that order, and then announces the new model; the calls that set a
// review or mark an application cleaned go to that service and need a reset first. The inventory
// functions share one state with the fixture, which carries the gate and the choice between the
// two application lists. Uninstall requests travel separately, through the application's shared
// navigator, and therefore outlast a reset.
class SoftwarePageQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(corvane::SoftwarePageModel* model READ model NOTIFY modelChanged)

 public:
  using QObject::QObject;
  // Opens the gate before the members go, so that a listing still waiting there can return instead
  // of staying blocked during teardown.
  ~SoftwarePageQmlFixture() override { release(); }

  // Null until the first reset; the pointer belongs to the fixture and is replaced by the next
  // reset, so a test reads it again after modelChanged.
  [[nodiscard]] corvane::SoftwarePageModel* model() const { return model_.get(); }

  // A new service and model; the next listings hold until released when `holds`.
  Q_INVOKABLE void reset(bool holds) { resetWith(holds, false); }
  // The same listing a Linux desktop's applications: a Debian package, a Flatpak, a snap, an
  // AppImage, a home install and a system application outside any package.
  Q_INVOKABLE void resetLinux() { resetWith(false, true); }

  // Takes everything down before building anew: the old gate opens first, which lets a listing
  // held by the previous service finish, and only then do the model and its service go.
  void resetWith(bool holds, bool linux) {
    release();
    // The model is built on a reference to the service, so it has to go before the service does.
    model_.reset();
    service_.reset();
    // The old folder is replaced only now, when the service whose context points into it is gone.
    folder_ = std::make_unique<corvane::testing::TemporaryDirectory>();
    context_ = corvane::PlatformContext::forHome(*folder_ / "home");
    context_.dataHome = *folder_ / "data";
    // A fresh state brings a fresh gate. A listing from the previous service keeps its own copy of
    // the old state, so the new `holds` and `linux` values cannot reach it.
    state_ = std::make_shared<State>();
    state_->holds = holds;
    state_->linux = linux;
    // `inventory()` copies `state_` when it is called, so the state must already be in place here;
    // the notification center and the scan permit are the same ones across resets.
    service_ = std::make_unique<corvane::SoftwareService>(context_, corvane::MainQueue::shared(),
                                                          center_, permit_, inventory());
    // The bundle identifier given here is the one the "Corvane" entry in `apps()` carries, which
    // makes that entry the running application itself to the model.
    model_ = std::make_unique<corvane::SoftwarePageModel>(
        *service_, corvane::AppNavigator::shared(), corvane::MainQueue::shared(),
        std::string(corvane::PlatformContext::bundleIdentifier));
    model_->setSheetServices(sheetServices());
    // Sent last, so bindings that read `model` again find one that already has its sheet services.
    Q_EMIT modelChanged();
  }

  // Does nothing before the first reset, when there is no state. The gate belongs to the current
  // state, so a later `reset(true)` holds again on a new one.
  Q_INVOKABLE void release() {
    if (state_) {
      state_->gate.open();
    }
  }

  // The assistant's outcome as the review leaves it.
  Q_INVOKABLE void setReview(const QString& narrative, bool withPreviews) {
    // Stays empty without previews, and the empty list is still handed to the service below, in
    // place of whatever an earlier call set.
    std::vector<corvane::SoftwareAIPreviewAction> previews;
    if (withPreviews) {
      // Path and identifier match the Racer entry of `apps()`, and so does the figure: 23 GB of
      // bundle and 1.5 GB of related files make 24.5 GB.
      previews.push_back({.title = "Preview uninstall Racer",
                          .path = "/Applications/Racer.app",
                          .bundleID = "com.example.racer",
                          .reason = "Frees about 24 GB; reinstall from the store any time."});
    }
    service_->setAINarrative(narrative.toStdString());
    service_->setAIPreviewActions(std::move(previews));
  }

  // An uninstall of the fixture application at `path` that moved its bundle to the Trash.
  Q_INVOKABLE void markCleaned(const QString& path) {
    // Looks only through `apps()`, so after `resetLinux()` the paths of the Linux list match
    // nothing, and an unknown path leaves the service untouched. The entry passed on has its full
    // sizes, not the pending ones of the listing.
    for (const corvane::InstalledApp& listed : apps()) {
      if (listed.path == path.toStdString()) {
        corvane::CleanupResult result;
        result.cleanedCount = 1;
        result.succeededPaths = {listed.path};
        result.trashedPaths = {listed.path};
        service_->markAppCleaned(listed, result);
      }
    }
  }

  // An uninstall request left with the application's navigator, as the assistant leaves one.
  Q_INVOKABLE void requestUninstall(const QString& bundleID, const QString& name) {
    corvane::TovikAction action;
    action.kind = corvane::TovikAction::Kind::uninstall;
    action.title = "Uninstall";
    action.bundleID = bundleID.toStdString();
    // An empty name leaves `appName` unset, so the request then identifies the application by its
    // bundle identifier alone.
    if (!name.isEmpty()) {
      action.appName = name.toStdString();
    }
    corvane::AppNavigator::shared().handle(action);
  }
  // The navigator is shared by the whole process and keeps its requests across resets, so a test
  // that leaves one has to clear it here. The software focus is consumed just to drop it, hence
  // the ignored result.
  Q_INVOKABLE void clearRequests() {
    corvane::AppNavigator::shared().clearPendingUninstall();
    (void)corvane::AppNavigator::shared().consumeSoftwareFocus();
  }
  Q_INVOKABLE [[nodiscard]] bool hasPendingUninstall() const {
    // One of the three ways to name an application is enough; a waiting software focus does not
    // count, although `clearRequests()` drops that too.
    const corvane::AppNavigator& navigator = corvane::AppNavigator::shared();
    return navigator.pendingUninstallPath() || navigator.pendingUninstallBundleID() ||
           navigator.pendingUninstallName();
  }

 Q_SIGNALS:
  void modelChanged();

 private:
  // Held by shared pointer in the inventory functions as well as the fixture, so the gate exists
  // for as long as a listing can wait on it. The two flags are written before the service is made
  // and not changed afterwards; a different choice takes a new state.
  struct State {
    corvane::testing::Gate gate;
    bool holds = false;
    bool linux = false;
  };

  // Sizes given here count as measured even when they are zero, as with Local Tool, unlike Archive
  // in `apps()`, whose zeros stand beside an unavailable state.
  static corvane::InstalledApp desktopApp(const std::string& name, const std::string& id,
                                          const std::string& path, corvane::AppSource source,
                                          std::uint64_t bytes, std::uint64_t related,
                                          const std::string& version) {
    corvane::InstalledApp made(name, id, path, version, bytes, related, false, true,
                               corvane::AppSizeState::measured);
    made.source = std::move(source);
    made.icon = id;
    return made;
  }

  static std::vector<corvane::InstalledApp> linuxApps() {
    using corvane::AppSource;
    using corvane::AppSourceKind;
    std::vector<corvane::InstalledApp> list = {
        desktopApp("Firefox ESR", "firefox-esr", "/usr/share/applications/firefox-esr.desktop",
                   AppSource{AppSourceKind::debianPackage, "firefox-esr", {}, {}, {}}, 246'000'000,
                   310'000'000, "115.6.0esr-1~deb12u1"),
        desktopApp("Maps", "org.gnome.Maps", "/var/lib/flatpak/app/org.gnome.Maps",
                   AppSource{AppSourceKind::flatpak,
                             "app/org.gnome.Maps/x86_64/stable",
                             "org.gnome.Maps",
                             corvane::FlatpakScope::system,
                             {}},
                   38'000'000, 4'000'000, "45.2"),
        desktopApp("Hello", "hello_hello", "/snap/hello",
                   AppSource{AppSourceKind::snap, "hello", {}, {}, {}}, 65'000, 0, "2.10"),
        desktopApp("Obsidian", "Obsidian", "/home/user/Downloads/Obsidian-1.4.16.AppImage",
                   AppSource{AppSourceKind::appImage, {}, {}, {}, {}}, 112'000'000, 58'000'000,
                   "1.4.16"),
        desktopApp("Tool", "tool", "/home/user/.local/opt/tool",
                   AppSource{AppSourceKind::homeInstall, {}, {}, {}, {}}, 9'000'000, 100'000, "—"),
        desktopApp("Vim", "vim", "/usr/share/applications/vim.desktop",
                   AppSource{AppSourceKind::debianPackage, "vim-common", {}, {}, {}}, 410'000,
                   12'000, "2:9.0.1378-2"),
        desktopApp("Local Tool", "local-tool", "/usr/local/share/applications/local-tool.desktop",
                   AppSource{AppSourceKind::unmanaged, {}, {}, {}, {}}, 0, 0, "—"),
    };
    // Applies to Local Tool, the unmanaged entry, which therefore has to stay last in the list.
    list.back().canTrashAppBundle = false;
    return list;
  }

  // The path is derived from the name, "Photo Lab" giving "/Applications/Photo Lab.app". `loadApp`
  // and `markCleaned` find entries by path, so names in the list must differ.
  static corvane::InstalledApp app(const std::string& name, const std::string& bundleID,
                                   std::uint64_t bytes, std::uint64_t related,
                                   corvane::AppSizeState state = corvane::AppSizeState::measured) {
    corvane::InstalledApp made;
    made.name = name;
    made.bundleIdentifier = bundleID;
    made.path = "/Applications/" + name + ".app";
    made.version = "2.4";
    made.bytes = bytes;
    made.relatedBytes = related;
    made.sizeState = state;
    return made;
  }

  static std::vector<corvane::InstalledApp> apps() {
    using corvane::AppSizeState;
    std::vector<corvane::InstalledApp> list = {
        app("Racer", "com.example.racer", 23'000'000'000, 1'500'000'000),
        app("Studio", "com.example.studio", 3'200'000'000, 900'000'000),
        app("Photo Lab", "com.example.photolab", 640'000'000, 120'000'000, AppSizeState::partial),
        app("Notes", "com.example.notes", 48'000'000, 2'000'000),
        app("Corvane", std::string(corvane::PlatformContext::bundleIdentifier), 90'000'000, 0),
        app("Archive", "com.example.archive", 0, 0, AppSizeState::unavailable),
    };
    list.push_back(app("Terminal", "org.example.terminal", 12'000'000, 0));
    // These two flags go to Terminal, the entry just added, and make it the protected one; an
    // entry appended between the two steps would take them instead.
    list.back().isSystemLocation = true;
    list.back().canTrashAppBundle = false;
    return list;
  }

  static std::vector<corvane::CliTool> tools() {
    corvane::CliTool node{.id = "npm:typescript",
                          .displayName = "typescript",
                          .channel = corvane::CliToolChannel::npm,
                          .packageId = "typescript",
                          .programBytes = 23'000'000};
    node.bins = {"tsc", "tsserver"};
    corvane::CliTool brew{.id = "brew:ripgrep",
                          .displayName = "ripgrep",
                          .channel = corvane::CliToolChannel::brew,
                          .packageId = "ripgrep",
                          .programBytes = 6'000'000};
    brew.bins = {"rg"};
    corvane::CliTool agent{.id = "manual:syncd",
                           .displayName = "syncd",
                           .channel = corvane::CliToolChannel::manual,
                           .packageId = "syncd",
                           .programBytes = 0};
    // The one tool with a launch agent, shown as running; it is also protected, has no measured
    // bytes and names no commands, so it covers the cases the other two leave out.
    agent.agents = {
        corvane::CliLaunchAgentInfo{.label = "syncd", .plistPath = "", .running = true}};
    agent.isProtected = true;
    return {node, brew, agent};
  }

  // Sheets that find nothing beyond the bundle, move whatever they are given and stop services.
  static corvane::SoftwarePageModel::SheetServices sheetServices() {
    using corvane::UninstallHelperAccess;
    return {
        .app = {
            .residuals =
                [](const corvane::InstalledApp&, const std::function<bool()>&) {
                  return std::vector<corvane::ResidualItem>{};
                },
            .uninstall =
                [](const corvane::InstalledApp&, const std::vector<corvane::ResidualItem>& items,
                   bool, std::function<void(corvane::CleanupResult)> completion) {
                  // Counts the items it was given, so three items report three cleaned, but it
                  // names no paths, unlike `markCleaned`. The completion runs before the call
                  // returns.
                  corvane::CleanupResult result;
                  result.cleanedCount = static_cast<std::int64_t>(items.size());
                  completion(result);
                },
            .reveal = [](const std::string&) {},
            .openFolder = [](const std::string&) {},
            .applicationsFolder = "/Applications/",
            .trashFolder = "/nonexistent/Trash",
            .realUid = [] { return ::getuid(); },
            .helper = {.synchronize = [] {},
                       .state = [] { return UninstallHelperAccess::State::notRegistered; },
                       .enable = [] { return std::optional<std::string>(); },
                       .disable = [] { return std::optional<std::string>(); }}},
        .cli = {.run =
                    [](const corvane::CliTool&, const corvane::CliUninstallOptions&,
                       std::function<void(corvane::CliUninstallResult)> done) {
                      // Reports one stopped agent whichever tool is given, including those without
                      // agents, and answers before the call returns.
                      done(corvane::CliUninstallResult{.agentsStopped = 1});
                    },
                .reveal = [](const std::string&) {}},
    };
  }

  [[nodiscard]] corvane::SoftwareService::Inventory inventory() const {
    // The functions below capture this copy and not the fixture, so they stay usable when a reset
    // replaces `state_` while a listing is still running.
    const std::shared_ptr<State> state = state_;
    return {.fetchInstalledApps =
                [state](const corvane::AppInventory::BatchHandler&,
                        const corvane::SoftwareService::CancellationCheck&) {
                  if (state->holds) {
                    state->gate.wait();
                  }
                  std::vector<corvane::InstalledApp> listed = state->linux ? linuxApps() : apps();
                  for (corvane::InstalledApp& each : listed) {
                    // The listing hides the sizes, and `loadApp` supplies them: Racer is listed
                    // with 0 bytes and pending, then loaded with 23'000'000'000 bytes and
                    // 1'500'000'000 related.
                    each.bytes = 0;
                    each.relatedBytes = 0;
                    each.sizeState = corvane::AppSizeState::pending;
                  }
                  return listed;
                },
            .loadApp = [state](const std::string& path,
                               const corvane::SoftwareService::CancellationCheck&)
                -> std::optional<corvane::InstalledApp> {
              // Searches the same list the listing came from, sizes intact. It does not wait at
              // the gate, even when `holds` is set, and a path outside the list gives no
              // application.
              for (const corvane::InstalledApp& each : state->linux ? linuxApps() : apps()) {
                if (each.path == path) {
                  return each;
                }
              }
              return std::nullopt;
            },
            .fetchTools =
                [state](const corvane::CliToolInventory::StageHandler&,
                        const corvane::CliToolInventory::BatchHandler&,
                        const corvane::SoftwareService::CancellationCheck&) {
                  // Waits at the same gate as the application listing, so one release serves both.
                  // Tools arrive with their sizes already filled in, with no later load.
                  if (state->holds) {
                    state->gate.wait();
                  }
                  return tools();
                }};
  }

  // Members are destroyed from the bottom up: the model before its service, and the service before
  // the permit, notification center, context and folder it was built with. Keep this order when
  // adding members.
  std::unique_ptr<corvane::testing::TemporaryDirectory> folder_;
  corvane::PlatformContext context_;
  corvane::NotificationCenter center_;
  corvane::DiskScanCoordinator permit_;
  std::shared_ptr<State> state_;
  std::unique_ptr<corvane::SoftwareService> service_;
  std::unique_ptr<corvane::SoftwarePageModel> model_;
};

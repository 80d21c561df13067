// Uninstall sheet models for QML tests, over scripted services: a residual list with every kind
// of row in a temporary home, a run that waits until the test answers it, a tool removal likewise,
// and a helper whose state the test sets. Sheets that close are counted with what they passed.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/Software/CliUninstallSheetModel.hpp"
#include "Views/Software/UninstallHelperSettingsModel.hpp"
#include "Views/Software/UninstallSheetModel.hpp"

// Builds sheet and panel models over services that store their completion callbacks instead of
// acting, so a test decides when a run ends and how. appSheet or toolSheet lays out a fresh
// temporary folder and returns the model; the run it starts is parked in pending_ or toolDone_;
// answerRun or answerToolRun composes a result and passes it on. The closing callbacks end in
// closed, which notifies QML. The services reach back through `this`, so the fixture must outlive
// its models, and reset belongs between two sheets.
class UninstallSheetQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(int closedCount READ closedCount NOTIFY closedChanged)
  Q_PROPERTY(bool closedWithResult READ closedWithResult NOTIFY closedChanged)

 public:
  using QObject::QObject;

  [[nodiscard]] int closedCount() const { return static_cast<int>(closed_.size()); }
  // The empty check comes first because back() on an empty vector is undefined. Closing once
  // without a result and then once with one gives a count of 2 and true here: the last closing
  // decides.
  [[nodiscard]] bool closedWithResult() const { return !closed_.empty() && closed_.back(); }

  // An application sheet: "trashable" (a bundle and its data, a retained shared container and a
  // large expected size), "system" (the bundle stays), "foreign" (another user's bundle in the
  // applications folder, so the helper panel shows), or a desktop application: "package",
  // "packagekit-missing", "refused", "flatpak", "snap", "appimage" or "opt" (a folder the user
  // may not move, so the helper panel shows).
  Q_INVOKABLE corvane::UninstallSheetModel* appSheet(const QString& kind, bool holdSearch) {
    // Each sheet gets a gate of its own. Once search_ is replaced, releaseSearch can no longer
    // open the older gate, so release a held search before asking for another sheet.
    search_ = std::make_shared<corvane::testing::Gate>();
    if (!holdSearch) {
      search_->open();
    }
    folder_ = std::make_unique<corvane::testing::TemporaryDirectory>();
    corvane::InstalledApp app;
    // These values serve "trashable", "system" and "foreign"; the branches below overwrite them
    // for the desktop kinds. relatedBytes is well above the four data rows, which add up to
    // 1'600'012'000.
    app.name = "Racer";
    app.bundleIdentifier = "com.example.racer";
    app.path = folder_->makeFolder("Applications/Racer.app");
    app.bytes = 2'000'000'000;
    app.relatedBytes = 3'000'000'000;
    app.canTrashAppBundle = kind != QStringLiteral("system");
    // A Debian package removed through PackageKit, with PackageKit missing, or one the system
    // needs; a Flatpak, a snap, an AppImage and an unpackaged folder in /opt.
    const bool package = kind == QStringLiteral("package") ||
                         kind == QStringLiteral("packagekit-missing") ||
                         kind == QStringLiteral("refused");
    using corvane::ResidualItem;
    using corvane::ResidualKind;
    std::optional<corvane::RemovalPlan> plan;
    if (package) {
      app.name = "Firefox ESR";
      app.bundleIdentifier = "firefox-esr";
      app.path = folder_->writeFile("usr/share/applications/firefox-esr.desktop");
      app.version = "115.6.0esr-1~deb12u1";
      app.bytes = 246'000'000;
      app.relatedBytes = 310'000'000;
      app.source = corvane::AppSource{
          corvane::AppSourceKind::debianPackage, "firefox-esr", {}, {}, app.path};
      plan = corvane::RemovalPlan{.route = corvane::RemovalRoute::packageManager,
                                  .package = "firefox-esr"};
      if (kind == QStringLiteral("package")) {
        plan->packages = {"firefox-esr", "firefox-esr-l10n-zh-cn"};
        // Covers both packages, so it is 6'000'000 above app.bytes and the two sizes can be told
        // apart.
        plan->packageBytes = 252'000'000;
      } else if (kind == QStringLiteral("refused")) {
        // The catalog never offers a package the system needs.
        app.canTrashAppBundle = false;
        plan->refusal = "package_protected";
      } else {
        plan->refusal = "package_manager_missing";
        plan->command = {"sudo", "apt", "remove", "firefox-esr"};
      }
    } else if (kind == QStringLiteral("flatpak")) {
      app.name = "Maps";
      app.bundleIdentifier = "org.gnome.Maps";
      app.path = folder_->makeFolder("var/lib/flatpak/app/org.gnome.Maps");
      app.version = "45.2";
      app.bytes = 18'400'000;
      app.relatedBytes = 96'000'000;
      // The same full ref stands in the source, in the command and in the "failed" message of
      // answerRun, so change all three together.
      app.source = corvane::AppSource{corvane::AppSourceKind::flatpak,
                                      "app/org.gnome.Maps/x86_64/stable",
                                      "org.gnome.Maps",
                                      corvane::FlatpakScope::system,
                                      {}};
      plan =
          corvane::RemovalPlan{.route = corvane::RemovalRoute::flatpak,
                               .command = {"/usr/bin/flatpak", "uninstall", "--system",
                                           "--noninteractive", "app/org.gnome.Maps/x86_64/stable"}};
    } else if (kind == QStringLiteral("snap")) {
      app.name = "Hello";
      app.bundleIdentifier = "hello_hello";
      app.path = folder_->makeFolder("snap/hello");
      app.version = "2.10";
      app.bytes = 98'304;
      app.relatedBytes = 4'096;
      app.source = corvane::AppSource{corvane::AppSourceKind::snap, "hello", {}, {}, {}};
      plan = corvane::RemovalPlan{.route = corvane::RemovalRoute::snap,
                                  .command = {"/usr/bin/snap", "remove", "hello"}};
    } else if (kind == QStringLiteral("appimage")) {
      app.name = "Obsidian";
      app.bundleIdentifier = "Obsidian";
      app.path = folder_->writeFile("home/Downloads/Obsidian-1.4.16.AppImage");
      app.version = "1.4.16";
      app.bytes = 112'000'000;
      app.relatedBytes = 4'200'000;
      app.source = corvane::AppSource{corvane::AppSourceKind::appImage, {}, {}, {}, {}};
      plan = corvane::RemovalPlan{.route = corvane::RemovalRoute::trash};
    } else if (kind == QStringLiteral("opt")) {
      app.name = "Toolbox";
      app.bundleIdentifier = "toolbox";
      app.path = folder_->makeFolder("opt/toolbox");
      app.bytes = 380'000'000;
      app.relatedBytes = 2'000'000;
      app.source = corvane::AppSource{corvane::AppSourceKind::systemFolder, {}, {}, {}, {}};
      // The only kind with this route. The userMayMove service below answers false for each path,
      // although the test itself created the folder and could write to it.
      plan = corvane::RemovalPlan{.route = corvane::RemovalRoute::privilegedTrash};
    }
    const std::string library = folder_->makeFolder("home/Library");
    // answerRun picks rows by position, so the order matters: bundle, cache, support, preferences,
    // shared container. The last four are created on disk for each kind, since the lists below
    // replace the vector only after it was built.
    items_ = {
        ResidualItem("bundle", app.path, ResidualKind::appBundle, 2'000'000'000, true, ""),
        ResidualItem("cache", folder_->makeFolder("home/Library/Caches/com.example.racer"),
                     ResidualKind::cache, 320'000'000, true, "Rebuildable caches"),
        ResidualItem("support", folder_->makeFolder("home/Library/Application Support/Racer/Saves"),
                     ResidualKind::support, 1'200'000'000, std::nullopt, "Saved games"),
        ResidualItem("prefs",
                     folder_->writeFile("home/Library/Preferences/com.example.racer.plist"),
                     ResidualKind::preferences, 12'000, std::nullopt, ""),
        ResidualItem("group",
                     folder_->makeFolder("home/Library/Group Containers/group.com.example.racer"),
                     ResidualKind::containers, 80'000'000, false, "", "container_shared"),
    };
    if (package) {
      // Row 0 stays the application itself in each replacement list, since answerRun takes
      // items_[0].path as the bundle. These lists have two or three rows, too few for the
      // "partial" answer.
      items_ = {
          ResidualItem("bundle", app.path, ResidualKind::appBundle, 246'000'000, true, ""),
          ResidualItem("profile", folder_->makeFolder("home/.mozilla/firefox-esr"),
                       ResidualKind::support, 290'000'000, std::nullopt, ""),
          ResidualItem("cache", folder_->makeFolder("home/.cache/mozilla"), ResidualKind::cache,
                       20'000'000, std::nullopt, ""),
      };
    } else if (kind == QStringLiteral("flatpak")) {
      items_ = {
          ResidualItem("bundle", app.path, ResidualKind::appBundle, 18'400'000, true, ""),
          ResidualItem("data", folder_->makeFolder("home/.var/app/org.gnome.Maps"),
                       ResidualKind::containers, 96'000'000, std::nullopt,
                       "uninstall.note.app_data_folder"),
      };
    } else if (kind == QStringLiteral("snap")) {
      items_ = {
          ResidualItem("bundle", app.path, ResidualKind::appBundle, 98'304, true, ""),
          ResidualItem("data", folder_->makeFolder("home/snap/hello"), ResidualKind::containers,
                       4'096, std::nullopt, "uninstall.note.app_data_folder"),
      };
    } else if (kind == QStringLiteral("appimage")) {
      items_ = {
          ResidualItem("bundle", app.path, ResidualKind::appBundle, 112'000'000, true, ""),
          ResidualItem("config", folder_->makeFolder("home/.config/obsidian"),
                       ResidualKind::support, 4'100'000, std::nullopt, "偏好设置 · 默认保留"),
          ResidualItem("launcher",
                       folder_->writeFile("home/.local/share/applications/obsidian.desktop"),
                       ResidualKind::other, 100'000, std::nullopt, "uninstall.note.launcher"),
      };
    } else if (kind == QStringLiteral("opt")) {
      items_ = {
          ResidualItem("bundle", app.path, ResidualKind::appBundle, 380'000'000, true, ""),
          ResidualItem("config", folder_->makeFolder("home/.config/toolbox"),
                       ResidualKind::preferences, 2'000'000, std::nullopt, ""),
      };
    }
    // A new sheet starts with the helper unregistered, so an enable made in an earlier sheet does
    // not carry over.
    helperState_ = corvane::UninstallHelperAccess::State::notRegistered;
    // The gate, plan and kind are captured by value because the services outlive this call. The
    // folder services must match where app.path was created: Applications/Racer.app and
    // opt/toolbox lie under them, the other kinds' paths do not. For "foreign" the user id is
    // shifted by one, as giving the bundle to another owner would need privileges.
    corvane::UninstallSheetModel::Services services{
        .residuals =
            [this, gate = search_](const corvane::InstalledApp&, const std::function<bool()>&) {
              // Blocks the calling thread until the gate opens; the callback in the second
              // argument is not consulted. The rows are then returned as a copy, so a selection
              // changed in the sheet does not alter items_.
              gate->wait();
              return items_;
            },
        .uninstall =
            [this](const corvane::InstalledApp&, const std::vector<corvane::ResidualItem>&, bool,
                   std::function<void(corvane::CleanupResult)> completion) {
              // Parks the callback and touches no file. The rows are ignored, so answers to this
              // route work from items_, not from what was passed in.
              pending_ = std::move(completion);
            },
        .reveal =
            [this](const std::string& path) { revealed_.push_back(QString::fromStdString(path)); },
        .openFolder = [](const std::string&) {},
        .plan = plan ? std::function([plan = *plan](const corvane::InstalledApp&,
                                                    const std::function<bool()>&) { return plan; })
                     : nullptr,
        .uninstallManaged =
            [this](const corvane::InstalledApp&, const std::vector<corvane::ResidualItem>& items,
                   const corvane::RemovalPlan&, bool,
                   std::function<void(corvane::CleanupResult)> completion) {
              // The managed answers loop over exactly these rows; a row that was not handed over
              // appears in neither the moved nor the failed paths.
              handed_ = items;
              pending_ = std::move(completion);
            },
        .applicationsFolder = *folder_ / "Applications/",
        .optFolder = *folder_ / "opt/",
        .userMayMove = [](const std::string&) { return false; },
        .trashFolder = *folder_ / "Trash",
        .realUid =
            [kind] { return kind == QStringLiteral("foreign") ? ::getuid() + 1 : ::getuid(); },
        .helper = helper(),
    };
    // Replaces, and so destroys, the model of an earlier call; a test must not use that older
    // pointer again.
    app_ = std::make_unique<corvane::UninstallSheetModel>(
        app, services, corvane::MainQueue::shared(),
        [this](const std::optional<corvane::CleanupResult>& result) {
          closed(result.has_value());
        });
    return app_.get();
  }

  // Answers the run: "moved" (everything moved), "partial" (data moved, the bundle still there,
  // two failures), "nothing" (nothing moved), "running" (asks to force quit), or for a managed
  // route over the rows it was handed: "removed" (the application's own route removed it, its
  // data moved), "removed-running" (the route removed it, but it still runs, so its data waits
  // for a force quit), "refused" (PackageKit was refused and the data stayed) or "failed" (the
  // route's command failed with its own message and the data stayed).
  // The paths the application sheet showed in the file manager, oldest first.
  Q_INVOKABLE QStringList revealedPaths() const { return revealed_; }

  // Removes an item of the sheet's folder, as if someone else did.
  Q_INVOKABLE void removePath(const QString& path) {
    std::error_code ignored;
    // Takes a folder with its contents. A path already gone, or one that cannot be removed, passes
    // silently because the error code is dropped.
    std::filesystem::remove_all(path.toStdString(), ignored);
  }

  // Does nothing unless a run is waiting. That also guarantees rows in items_, as pending_ is set
  // only by services that appSheet builds after filling the list. "nothing", like a text not known
  // here, matches no branch and hands over a default result.
  Q_INVOKABLE void answerRun(const QString& answer) {
    if (!pending_) {
      return;
    }
    corvane::CleanupResult result;
    if (answer == QStringLiteral("removed") || answer == QStringLiteral("removed-running")) {
      const std::string& app = items_[0].path;
      // With the flatpak's bundle and data handed over, "removed" adds 2 to cleanedCount but only
      // 96'000'000 to movedToTrashBytes, because the bundle went by its own route and not to the
      // trash. "removed-running" adds 1 and lists the data path as failed.
      for (const auto& item : handed_) {
        if (item.path == app) {
          result.cleanedCount += 1;
          result.succeededPaths.push_back(app);
        } else if (answer == QStringLiteral("removed-running")) {
          result.requiresForceQuit = true;
          result.failedPaths.push_back(item.path);
        } else {
          result.cleanedCount += 1;
          result.movedToTrashBytes += item.bytes;
          result.trashedPaths.push_back(item.path);
          result.succeededPaths.push_back(item.path);
        }
      }
      if (result.requiresForceQuit) {
        result.errors = {"still running"};
      }
    } else if (answer == QStringLiteral("refused") || answer == QStringLiteral("failed")) {
      const std::string& app = items_[0].path;
      const bool refused = answer == QStringLiteral("refused");
      // Each error is a code, a colon and a path: first the application's, then one for each data
      // row handed over. The flatpak's two rows thus give two errors and two failed paths, but a
      // single failure.
      result.errors = {(refused ? "uninstall_package_not_authorized:" : "command_failed:") + app};
      result.failedPaths = {app};
      result.failures = {corvane::CleanupFailure{
          app, "", corvane::CleanupFailureKind::unknown,
          refused
              ? "Failed to obtain authentication."
              : "error: Failed to uninstall app/org.gnome.Maps/x86_64/stable: Maps is running"}};
      for (const auto& item : handed_) {
        if (item.path != app) {
          result.errors.push_back("uninstall_data_preserved:" + item.path);
          result.failedPaths.push_back(item.path);
        }
      }
    } else if (answer == QStringLiteral("running")) {
      result.requiresForceQuit = true;
      result.errors = {"still running"};
    } else if (answer == QStringLiteral("moved")) {
      // Fixed figures for the five-row list: 2'000'000'000 for the bundle, 320'000'000 for the
      // cache and 1'200'000'000 for the saved games make 3'520'000'000.
      result.cleanedCount = 3;
      result.movedToTrashBytes = 3'520'000'000;
      for (const auto& item : items_) {
        if (item.isSelected && item.canSelect()) {
          result.trashedPaths.push_back(item.path);
          // The rows also leave the disk, so a later look at the folder finds them gone. The
          // error_code overload keeps a failed deletion from throwing.
          std::error_code ignored;
          std::filesystem::remove_all(item.path, ignored);
        }
      }
    } else if (answer == QStringLiteral("partial")) {
      // The cache and the preferences move: 320'000'000 + 12'000 = 320'012'000. Rows 0 and 2 each
      // give an error. This reads up to items_[3], so it needs the five-row list.
      result.cleanedCount = 2;
      result.movedToTrashBytes = 320'012'000;
      result.trashedPaths = {items_[1].path, items_[3].path};
      result.errors = {"uninstall_permission_denied:" + items_[0].path,
                       "ai_cleanup_in_use:" + items_[2].path};
    }
    // Emptied before the call, since the completion may lead to a new run that stores its own
    // callback, and clearing afterwards would lose it. A second answer to the same run finds
    // nothing to call.
    auto completion = std::exchange(pending_, nullptr);
    completion(result);
  }

  // A tool sheet: "npm" (a package with a background service and two data folders), "hermes"
  // (an assistant's tool), "protected" or "manual" (a program installed by hand).
  Q_INVOKABLE corvane::CliUninstallSheetModel* toolSheet(const QString& kind) {
    folder_ = std::make_unique<corvane::testing::TemporaryDirectory>();
    // The base for each kind: "hermes" uses it unchanged, and "protected" changes only the flag
    // set further down.
    corvane::CliTool tool{.id = "npm:@example/hermes-agent",
                          .displayName = "hermes-agent",
                          .channel = corvane::CliToolChannel::npm,
                          .packageId = "@example/hermes-agent",
                          .programBytes = 48'000'000};
    if (kind == QStringLiteral("npm")) {
      tool.id = "npm:typescript";
      tool.displayName = "typescript";
      tool.packageId = "typescript";
    }
    if (kind == QStringLiteral("manual")) {
      tool.id = "manual:fastfetch";
      tool.displayName = "fastfetch";
      tool.channel = corvane::CliToolChannel::manual;
      tool.packageId = "fastfetch";
      tool.programPaths = {folder_->writeFile("home/.local/bin/fastfetch", "#!/bin/sh\n")};
    }
    // Both folders follow displayName, so this comes after the kind has settled the name: "npm"
    // gets home/.config/typescript and home/.cache/typescript, 311'200'000 bytes in total.
    tool.dataDirs = {
        {.path = folder_->makeFolder("home/.config/" + tool.displayName), .bytes = 1'200'000},
        {.path = folder_->makeFolder("home/.cache/" + tool.displayName), .bytes = 310'000'000}};
    // Only the path is composed; the unit file itself is not written.
    tool.agents = {{.label = tool.displayName + "-sync",
                    .plistPath = *folder_ / "home/.config/systemd/user/sync.service"}};
    tool.isProtected = kind == QStringLiteral("protected");
    corvane::CliUninstallSheetModel::Services services{
        .run =
            [this](const corvane::CliTool&, const corvane::CliUninstallOptions&,
                   std::function<void(corvane::CliUninstallResult)> done) {
              toolDone_ = std::move(done);
            },
        .reveal = [](const std::string&) {},
    };
    tool_ = std::make_unique<corvane::CliUninstallSheetModel>(
        tool, services, corvane::MainQueue::shared(),
        [this](const std::optional<corvane::CliUninstallResult>& result) {
          closed(result.has_value());
        });
    return tool_.get();
  }

  // Answers the tool removal: "ok", "partial" or "failed".
  Q_INVOKABLE void answerToolRun(const QString& answer) {
    if (!toolDone_) {
      return;
    }
    corvane::CliUninstallResult result;
    // The two conditions overlap: "ok" meets just this one, "failed" just the next, and "partial"
    // both, with the program gone and errors besides. freedBytes equals the tool's programBytes.
    if (answer != QStringLiteral("failed")) {
      result.agentsStopped = 1;
      result.programUninstalled = true;
      result.freedBytes = 48'000'000;
    }
    if (answer != QStringLiteral("ok")) {
      result.errors = {"npm_failed", "cli_agent_stop_failed:" + *folder_ / "home/.config"};
    }
    auto done = std::exchange(toolDone_, nullptr);
    done(result);
  }

  // A helper panel over the scripted helper; enable fails with `failure` when it is not empty.
  Q_INVOKABLE corvane::UninstallHelperSettingsModel* helperPanel(int state,
                                                                 const QString& failure) {
    // Set before the model is built, so its first look at the helper finds this state. The cast
    // checks nothing: the number must belong to the State enum.
    helperState_ = static_cast<corvane::UninstallHelperAccess::State>(state);
    // Stays in force for sheets built later, because appSheet and reset leave it alone; pass an
    // empty text to let enable succeed again.
    enableFailure_ = failure.toStdString();
    panel_ = std::make_unique<corvane::UninstallHelperSettingsModel>(helper(),
                                                                     corvane::MainQueue::shared());
    return panel_.get();
  }
  Q_INVOKABLE void setHelperState(int state) {
    // Sends no signal: a model sees the new state when it next asks the helper.
    helperState_ = static_cast<corvane::UninstallHelperAccess::State>(state);
  }

  Q_INVOKABLE void releaseSearch() {
    if (search_) {
      search_->open();
    }
  }

  Q_INVOKABLE void reset() {
    // The gate opens first, so that a search still blocked in the residuals service can go on
    // before its model is destroyed.
    releaseSearch();
    app_.reset();
    tool_.reset();
    panel_.reset();
    // Dropped without being called: a run left unanswered gets no result, and a late answerRun
    // does nothing.
    pending_ = nullptr;
    handed_.clear();
    toolDone_ = nullptr;
    closed_.clear();
    revealed_.clear();
    // Sent once closed_ is empty, so bindings read 0 and false. The folder, the rows and the
    // helper state stay until they are next set.
    Q_EMIT closedChanged();
  }

 Q_SIGNALS:
  void closedChanged();

 private:
  // Each call makes new callbacks over the same two fields, so enabling through the panel also
  // shows in the sheet's helper. A failing enable leaves helperState_ as it was.
  corvane::UninstallHelperAccess helper() {
    return {.synchronize = [] {},
            .state = [this] { return helperState_.load(); },
            .enable = [this]() -> std::optional<std::string> {
              if (enableFailure_.empty()) {
                helperState_ = corvane::UninstallHelperAccess::State::enabled;
                return std::nullopt;
              }
              return enableFailure_;
            },
            .disable = [this]() -> std::optional<std::string> {
              helperState_ = corvane::UninstallHelperAccess::State::notRegistered;
              return std::nullopt;
            }};
  }
  void closed(bool withResult) {
    // Stored before the signal, because bindings read closedCount and closedWithResult as soon as
    // it is sent.
    closed_.push_back(withResult);
    Q_EMIT closedChanged();
  }

  std::unique_ptr<corvane::testing::TemporaryDirectory> folder_;
  std::vector<corvane::ResidualItem> items_;
  // The rows the last managed run was handed.
  std::vector<corvane::ResidualItem> handed_;
  std::shared_ptr<corvane::testing::Gate> search_;
  std::function<void(corvane::CleanupResult)> pending_;
  std::function<void(corvane::CliUninstallResult)> toolDone_;
  // Atomic, so the test may set it while a helper callback reads it on another thread.
  std::atomic<corvane::UninstallHelperAccess::State> helperState_{
      corvane::UninstallHelperAccess::State::notRegistered};
  std::string enableFailure_;
  // The models stand after the folder, the rows and the parked callbacks: members are destroyed in
  // reverse order, so the models go before those.
  std::unique_ptr<corvane::UninstallSheetModel> app_;
  std::unique_ptr<corvane::CliUninstallSheetModel> tool_;
  std::unique_ptr<corvane::UninstallHelperSettingsModel> panel_;
  // One entry for each closing, application and tool sheets together.
  std::vector<bool> closed_;
  QStringList revealed_;
};

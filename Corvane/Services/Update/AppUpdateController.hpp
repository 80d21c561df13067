// The application's only gateway to the update engine. It is the engine's delegate and user
// driver at once, answers every call itself and folds them all into one published stage: a silent
// information probe at most once per 15 minutes (one minute after a failed probe), or an update
// the user started, whose installation waits for a path lease on "/" so that it never runs beside
// a destructive operation. The update download control is the only place that shows the stage.
//
// Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UUID.hpp>

#include "Services/Update/AppUpdateStage.hpp"
#include "Services/Update/UpdateDriver.hpp"

namespace corvane {

class AppUpdateController {
 public:
  using StartOperation = std::function<UpdateStatus(AppUpdateController&)>;
  // Makes and starts the engine with the controller as its delegate and user driver.
  using DriverFactory =
      std::function<Expected<std::unique_ptr<UpdateDriver>, UpdateError>(AppUpdateController&)>;

  static constexpr std::chrono::seconds probeInterval{900};
  static constexpr std::chrono::seconds failedProbeInterval{60};
  static constexpr std::chrono::milliseconds leaseRetryDelay{250};

  struct Environment {
    bool isProductionBuild = false;
    // When set, used instead of the engine's user-initiated check.
    StartOperation startUpdate;
    // When set, used instead of the engine's information probe.
    StartOperation startInformationCheck;
    // The clock of the probe schedule.
    std::function<Clock::WallTime()> now;
    // The only host whose archives are accepted.
    std::string officialHost;
    // The process arguments.
    std::vector<std::string> arguments;
    // Where the lease wait and the lease release run; must outlive the controller.
    MainQueue* mainQueue = nullptr;
    // The path-lease table; must outlive the controller.
    ResourceMutationCoordinator* coordinator = nullptr;
    DriverFactory makeDriver;
  };

  // Does no engine work.
  explicit AppUpdateController(Environment environment);
  AppUpdateController(const AppUpdateController&) = delete;
  AppUpdateController& operator=(const AppUpdateController&) = delete;
  ~AppUpdateController();

  // The process's controller: a production build exactly when the update host and key are set,
  // the real engine, the system clock, the shared main queue and coordinator.
  [[nodiscard]] static AppUpdateController& shared();
  // Whether the build may contact the update feed at all.
  [[nodiscard]] static bool isProductionBuildConfigured();
  [[nodiscard]] static std::string officialHost();
  [[nodiscard]] static std::string officialWebsiteURL();
  [[nodiscard]] static std::string officialFeedURL();
  [[nodiscard]] static bool isOfficialUpdateURL(std::string_view url);

  // Starts an information probe when one is due.
  void checkForUpdateIfNeeded();
  // Starts an update the user asked for.
  void downloadAndInstall();
  // Cancels the user's update while downloading, checking or waiting to install.
  void cancel();

  [[nodiscard]] const AppUpdateStage& stage() const { return stage_; }
  [[nodiscard]] const std::optional<std::string>& errorDetail() const { return errorDetail_; }
  // Emitted after `stage` or `errorDetail` changed.
  [[nodiscard]] Signal<>& changed() { return changed_; }

  // --- The engine's delegate. ---
  [[nodiscard]] std::string feedURLString() const;
  [[nodiscard]] UpdateStatus mayPerformUpdateCheck(UpdateCheckKind kind) const;
  void didFindValidUpdate(const UpdateItem& item);
  void didFinishUpdateCycle(UpdateCheckKind kind, const std::optional<UpdateError>& error);

  // --- The engine's user driver. ---
  struct Permission {
    bool automaticChecks = false;
    bool automaticDownloads = false;
    bool sendSystemProfile = false;
  };
  [[nodiscard]] Permission permissionRequest() const { return {}; }
  void userInitiatedCheckStarted(UpdateCallback cancellation);
  void updateFound(const UpdateItem& item, UpdateItemStage itemStage, UpdateReply reply);
  void updateNotFound(const UpdateError& error, const UpdateCallback& acknowledgement);
  void updaterError(const UpdateError& error, const UpdateCallback& acknowledgement);
  void downloadInitiated(UpdateCallback cancellation);
  void expectedContentLength(std::uint64_t length);
  void dataReceived(std::uint64_t length);
  void extractionStarted();
  void extractionProgress(double fraction);
  void readyToInstallAndRelaunch(UpdateReply reply);
  void installingUpdate();
  void updateInstalledAndRelaunched(const UpdateCallback& acknowledgement);
  void dismissUpdateInstallation();

 private:
  enum class CheckIntent { none, information, download };
  // The lease wait: cancelled by `finish`, holds the controller weakly.
  struct InstallTask {
    bool cancelled = false;
    MainQueue::Scheduled pending;
  };

  void publish();
  [[nodiscard]] bool exportingIcon() const;
  [[nodiscard]] bool driverBusy() const;
  [[nodiscard]] bool isAcceptable(const UpdateItem& item) const;
  Expected<UpdateDriver*, UpdateError> readyUpdater();
  void finishInformationCheck(const std::optional<UpdateError>& error);
  void finish(AppUpdateStage stage, const std::optional<UpdateError>& error);
  void handleUpdateFound(const UpdateItem& item, bool isInstalling, UpdateReply reply);
  void installWhenIdle(UpdateReply reply);
  void scheduleLeaseAttempt(std::shared_ptr<InstallTask> task, Clock::Duration delay);

  Environment environment_;
  AppUpdateStage stage_;
  std::optional<std::string> errorDetail_;
  Signal<> changed_;

  AppUpdateState transfer_;
  std::unique_ptr<UpdateDriver> updater_;
  CheckIntent intent_ = CheckIntent::none;
  std::optional<std::string> probedVersion_;
  Clock::WallTime nextInformationCheck_ = Clock::WallTime::min();
  UpdateCallback cancellation_;
  UpdateReply installReply_;
  std::shared_ptr<InstallTask> installTask_;
  std::optional<UUID> mutationLease_;
  // Lets the lease wait see that the controller went away.
  std::shared_ptr<AppUpdateController*> self_;
};

}  // namespace corvane

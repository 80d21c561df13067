// An update controller on a manual main queue and clock, with a stand-in engine that records what
// it was asked, and the real path-lease table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "Services/Update/AppUpdateController.hpp"

namespace corvane::testing {

inline constexpr const char* updateHost = "updates.corvane.test";
inline const std::string officialArchive =
    std::string("https://") + updateHost + "/corvane/releases/Corvane-2.0.zip";

class FakeUpdateDriver final : public UpdateDriver {
 public:
  [[nodiscard]] bool sessionInProgress() const override { return busy; }
  UpdateStatus checkForUpdateInformation() override {
    ++informationChecks;
    if (failure) {
      return Unexpected(*failure);
    }
    return {};
  }
  UpdateStatus checkForUpdates() override {
    ++userChecks;
    if (failure) {
      return Unexpected(*failure);
    }
    return {};
  }

  bool busy = false;
  int informationChecks = 0;
  int userChecks = 0;
  std::optional<UpdateError> failure;
};

struct UpdateControllerOptions {
  bool production = true;
  std::vector<std::string> arguments = {"/opt/corvane/bin/corvane"};
  bool driverFailsToStart = false;
};

struct UpdateControllerFixture {
  using Options = UpdateControllerOptions;

  explicit UpdateControllerFixture(Options options = {})
      : controller(AppUpdateController::Environment{
            .isProductionBuild = options.production,
            .now = [clock = clock] { return clock->now(); },
            .officialHost = updateHost,
            .arguments = options.arguments,
            .mainQueue = &queue,
            .coordinator = &coordinator,
            .makeDriver = [this, fails = options.driverFailsToStart](AppUpdateController&)
                -> Expected<std::unique_ptr<UpdateDriver>, UpdateError> {
              ++driversMade;
              if (fails) {
                return Unexpected(UpdateError{UpdateError::failure, std::nullopt, "no engine"});
              }
              auto made = std::make_unique<FakeUpdateDriver>();
              driver = made.get();
              return std::unique_ptr<UpdateDriver>(std::move(made));
            }}) {}

  void advance(std::chrono::nanoseconds step) {
    clock->advance(step);
    queue.drain();
  }

  [[nodiscard]] AppUpdateStage::Kind kind() const { return controller.stage().kind; }

  static UpdateItem acceptableItem(std::string version = "2.0") {
    return {.archiveURL = officialArchive, .version = version, .displayVersion = {}};
  }

  // Starts a user update and brings it to `waitingToInstall`; returns the replies given.
  std::shared_ptr<std::vector<UpdateChoice>> readyToInstall() {
    auto replies = std::make_shared<std::vector<UpdateChoice>>();
    controller.downloadAndInstall();
    controller.downloadInitiated([] {});
    controller.extractionStarted();
    controller.readyToInstallAndRelaunch([replies](UpdateChoice c) { replies->push_back(c); });
    return replies;
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  ResourceMutationCoordinator coordinator;
  FakeUpdateDriver* driver = nullptr;
  int driversMade = 0;
  AppUpdateController controller;
};

}  // namespace corvane::testing

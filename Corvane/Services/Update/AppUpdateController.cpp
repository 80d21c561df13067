/*
 * Runs two kinds of update run, a silent information probe and a download the user starts, as one
 * state machine keyed by `intent_`. Both entry points set the intent and publish a busy stage
 * before they start the engine, because the engine's calls back are accepted or refused by that
 * intent. Stage changes are made on the working copy `transfer_`; `publish` copies its stage to
 * `stage_`, which readers and the busy checks use, and emits the signal. A run normally ends in
 * `finish`, which drops the callbacks, the lease wait and the lease.
 */
#include "Services/Update/AppUpdateController.hpp"

#include <algorithm>
#include <utility>

#include "Foundation/Identity/LaunchArguments.hpp"
#include "Services/Update/UpdateURLPolicy.hpp"

namespace corvane {

// `self_` owns a small cell that holds the controller's address, not the controller itself. Lease
// attempts keep a weak pointer to the cell, which expires with the controller.
AppUpdateController::AppUpdateController(Environment environment)
    : environment_(std::move(environment)), self_(std::make_shared<AppUpdateController*>(this)) {}

AppUpdateController::~AppUpdateController() {
  // A queued attempt shares ownership of the task, so the flag set here still reaches it after the
  // controller is gone.
  if (installTask_) {
    installTask_->cancelled = true;
    installTask_->pending.cancel();
  }
  if (mutationLease_ && environment_.coordinator) {
    environment_.coordinator->release(*mutationLease_);
  }
}

std::string AppUpdateController::officialWebsiteURL() {
  return UpdateURLPolicy::websiteURL(officialHost());
}

std::string AppUpdateController::officialFeedURL() {
  return UpdateURLPolicy::feedURL(officialHost());
}

bool AppUpdateController::isOfficialUpdateURL(std::string_view url) {
  return UpdateURLPolicy::isOfficialUpdateURL(url, officialHost());
}

void AppUpdateController::publish() {
  if (!(stage_ == transfer_.stage)) {
    stage_ = transfer_.stage;
  }
  // Emitted even when the stage is equal, since `errorDetail_` can change on its own.
  changed_.emit();
}

bool AppUpdateController::exportingIcon() const {
  return std::find(environment_.arguments.begin(), environment_.arguments.end(),
                   appIconExportArgument) != environment_.arguments.end();
}

bool AppUpdateController::driverBusy() const {
  return updater_ && updater_->sessionInProgress();
}

Expected<UpdateDriver*, UpdateError> AppUpdateController::readyUpdater() {
  // The engine is made on first use and kept until a start fails; both entry points then drop it,
  // so the next run makes a new one.
  if (updater_) {
    return updater_.get();
  }
  if (!environment_.makeDriver) {
    return Unexpected(UpdateError{UpdateError::failure, std::nullopt, {}});
  }
  auto made = environment_.makeDriver(*this);
  if (!made) {
    return Unexpected(made.error());
  }
  updater_ = std::move(made).value();
  return updater_.get();
}

void AppUpdateController::checkForUpdateIfNeeded() {
  // `nextInformationCheck_` begins at the smallest time, so the first probe is due at once.
  if (!environment_.isProductionBuild || stage_.isBusy() || intent_ != CheckIntent::none ||
      driverBusy() || environment_.now() < nextInformationCheck_ || exportingIcon()) {
    return;
  }
  intent_ = CheckIntent::information;
  probedVersion_.reset();
  errorDetail_.reset();
  transfer_.stage = AppUpdateStage::of(AppUpdateStage::Kind::probing);
  publish();
  UpdateStatus started;
  if (environment_.startInformationCheck) {
    started = environment_.startInformationCheck(*this);
  } else if (auto updater = readyUpdater(); updater) {
    started = (*updater)->checkForUpdateInformation();
  } else {
    started = Unexpected(updater.error());
  }
  // A callback may already have ended the probe during the start; the intent is then `none` and
  // the call below does nothing.
  if (!started) {
    updater_.reset();
    finishInformationCheck(started.error());
  }
}

bool AppUpdateController::isAcceptable(const UpdateItem& item) const {
  return !item.informationOnly && !item.majorUpgrade && item.archiveURL &&
         UpdateURLPolicy::isOfficialUpdateURL(*item.archiveURL, environment_.officialHost);
}

void AppUpdateController::didFindValidUpdate(const UpdateItem& item) {
  if (intent_ != CheckIntent::information) {
    return;
  }
  const std::string& version = item.displayVersion.empty() ? item.version : item.displayVersion;
  // The shown version may come from `displayVersion`, but `version` itself must not be empty: an
  // item with display version 2.0 and no `version` is not offered.
  if (isAcceptable(item) && !item.version.empty()) {
    probedVersion_ = version;
  } else {
    probedVersion_.reset();
  }
}

void AppUpdateController::finishInformationCheck(const std::optional<UpdateError>& error) {
  if (intent_ != CheckIntent::information) {
    return;
  }
  std::optional<std::string> version;
  bool noUpdate = false;
  bool current = false;
  // A probe that ends at 12:00:00 is followed by the next at 12:15:00 at the earliest, or at
  // 12:01:00 when it ended in an error other than "no update".
  std::chrono::seconds interval = probeInterval;
  if (error) {
    noUpdate = error->isNoUpdate();
    current = error->meansCurrent();
    interval = noUpdate ? probeInterval : failedProbeInterval;
  } else {
    version = probedVersion_;
  }
  nextInformationCheck_ = environment_.now() + interval;
  probedVersion_.reset();
  if (version) {
    finish(AppUpdateStage::available(*version), std::nullopt);
  } else if (noUpdate) {
    finish(AppUpdateStage::of(current ? AppUpdateStage::Kind::current
                                      : AppUpdateStage::Kind::unavailable),
           std::nullopt);
  } else {
    // A failed probe stays silent: the stage returns to `idle` and the error's text is not passed
    // on.
    finish(AppUpdateStage::of(AppUpdateStage::Kind::idle), std::nullopt);
  }
}

// Clears everything that belongs to the run before it publishes, so a listener finds no leftovers.
// `installReply_` is dropped unanswered here; a caller that has to answer it must take it out
// first, as `cancel` does.
void AppUpdateController::finish(AppUpdateStage stage, const std::optional<UpdateError>& error) {
  intent_ = CheckIntent::none;
  cancellation_ = nullptr;
  if (installTask_) {
    installTask_->cancelled = true;
    installTask_->pending.cancel();
    installTask_.reset();
  }
  installReply_ = nullptr;
  if (mutationLease_) {
    // The member is emptied first, so the destructor cannot release the same lease again. The
    // posted call captures the coordinator and the lease by value and does not need the
    // controller.
    const UUID lease = *std::exchange(mutationLease_, std::nullopt);
    ResourceMutationCoordinator* coordinator = environment_.coordinator;
    environment_.mainQueue->post([coordinator, lease] { coordinator->release(lease); });
  }
  if (error) {
    errorDetail_ = error->description;
  } else {
    errorDetail_.reset();
  }
  transfer_.setStage(std::move(stage));
  publish();
}

void AppUpdateController::downloadAndInstall() {
  if (stage_.isBusy() || driverBusy() || exportingIcon()) {
    return;
  }
  errorDetail_.reset();
  if (!environment_.isProductionBuild) {
    transfer_.stage = AppUpdateStage::of(AppUpdateStage::Kind::development);
    publish();
    return;
  }
  intent_ = CheckIntent::download;
  transfer_.expectedByteCount.reset();
  transfer_.receivedByteCount = 0;
  transfer_.stage = AppUpdateStage::of(AppUpdateStage::Kind::checking);
  publish();
  UpdateStatus started;
  if (environment_.startUpdate) {
    started = environment_.startUpdate(*this);
  } else if (auto updater = readyUpdater(); updater) {
    started = (*updater)->checkForUpdates();
  } else {
    started = Unexpected(updater.error());
  }
  if (!started) {
    updater_.reset();
    finish(AppUpdateStage::of(AppUpdateStage::Kind::failed), started.error());
  }
}

void AppUpdateController::cancel() {
  using Kind = AppUpdateStage::Kind;
  if (stage_.kind != Kind::downloading && stage_.kind != Kind::checking &&
      stage_.kind != Kind::waitingToInstall) {
    return;
  }
  // Both callbacks are taken out before `finish` clears them and called after it. If the engine
  // answers with `dismissUpdateInstallation`, the stage is no longer busy and `cancelled` stays
  // published.
  UpdateCallback cancellation = std::exchange(cancellation_, nullptr);
  UpdateReply reply = std::exchange(installReply_, nullptr);
  finish(AppUpdateStage::of(Kind::cancelled), std::nullopt);
  if (cancellation) {
    cancellation();
  }
  if (reply) {
    reply(UpdateChoice::skip);
  }
}

}  // namespace corvane

// The controller's answers to the update engine's delegate and user-driver calls, and the wait
// for the path lease before an installation.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "Services/Update/AppUpdateController.hpp"
#include "Services/Update/UpdateURLPolicy.hpp"

namespace corvane {

std::string AppUpdateController::feedURLString() const {
  return UpdateURLPolicy::feedURL(environment_.officialHost);
}

// Allows only a check that matches the current intent, which is why the intent must be set before
// the engine starts. Any other check, including one started with no run in progress, is refused as
// cancelled.
UpdateStatus AppUpdateController::mayPerformUpdateCheck(UpdateCheckKind kind) const {
  if ((intent_ == CheckIntent::information && kind == UpdateCheckKind::informationOnly) ||
      (intent_ == CheckIntent::download && kind == UpdateCheckKind::userInitiated)) {
    return {};
  }
  return Unexpected(UpdateError{UpdateError::cancelled, std::nullopt, {}});
}

void AppUpdateController::didFinishUpdateCycle(UpdateCheckKind kind,
                                               const std::optional<UpdateError>& error) {
  // A check started by the user is not ended here but by the user-driver calls, such as
  // `updateNotFound` and `updaterError`.
  if (kind == UpdateCheckKind::informationOnly) {
    finishInformationCheck(error);
  }
}

void AppUpdateController::userInitiatedCheckStarted(UpdateCallback cancellation) {
  if (intent_ == CheckIntent::download) {
    cancellation_ = std::move(cancellation);
  } else if (cancellation) {
    // Outside a user's run the check is called off at once, since nothing would keep its callback.
    cancellation();
  }
}

void AppUpdateController::updateFound(const UpdateItem& item, UpdateItemStage itemStage,
                                      UpdateReply reply) {
  handleUpdateFound(item, itemStage == UpdateItemStage::installing, std::move(reply));
}

void AppUpdateController::handleUpdateFound(const UpdateItem& item, bool isInstalling,
                                            UpdateReply reply) {
  if (intent_ != CheckIntent::download) {
    reply(UpdateChoice::dismiss);
    return;
  }
  if (isAcceptable(item)) {
    // An item already at the installing stage must wait for the lease before it gets its answer.
    // For other stages `install` can be answered now, because `readyToInstallAndRelaunch` brings
    // in the wait later.
    if (isInstalling) {
      installWhenIdle(std::move(reply));
    } else {
      cancellation_ = nullptr;
      reply(UpdateChoice::install);
    }
    return;
  }
  // Finished before the reply, so a dismissal that comes back from the engine meets a stage that
  // is not busy and leaves `unavailable` in place.
  finish(AppUpdateStage::of(AppUpdateStage::Kind::unavailable), std::nullopt);
  reply(UpdateChoice::dismiss);
}

void AppUpdateController::updateNotFound(const UpdateError& error,
                                         const UpdateCallback& acknowledgement) {
  const auto kind =
      error.meansCurrent() ? AppUpdateStage::Kind::current : AppUpdateStage::Kind::unavailable;
  // A probe is left alone here; its result comes through `didFinishUpdateCycle`. The
  // acknowledgement below is called for either intent.
  if (intent_ == CheckIntent::download) {
    finish(AppUpdateStage::of(kind), error);
  }
  if (acknowledgement) {
    acknowledgement();
  }
}

void AppUpdateController::updaterError(const UpdateError& error,
                                       const UpdateCallback& acknowledgement) {
  if (intent_ == CheckIntent::download) {
    finish(AppUpdateStage::of(AppUpdateStage::Kind::failed), error);
  }
  if (acknowledgement) {
    acknowledgement();
  }
}

void AppUpdateController::downloadInitiated(UpdateCallback cancellation) {
  if (intent_ != CheckIntent::download) {
    if (cancellation) {
      cancellation();
    }
    return;
  }
  // Replaces the check's cancellation with the download's. With the counts cleared, the percent
  // stays unknown until both a length and a first byte have arrived.
  cancellation_ = std::move(cancellation);
  transfer_.expectedByteCount.reset();
  transfer_.receivedByteCount = 0;
  transfer_.setStage(AppUpdateStage::downloading());
  publish();
}

void AppUpdateController::expectedContentLength(std::uint64_t length) {
  if (transfer_.stage.kind != AppUpdateStage::Kind::downloading) {
    return;
  }
  // A length of 0 means unknown. Kept as 0, it would make `updateDownloadProgress` show 100
  // percent at the first byte.
  transfer_.expectedByteCount = length == 0 ? std::nullopt : std::optional<std::uint64_t>(length);
  transfer_.updateDownloadProgress();
  publish();
}

void AppUpdateController::dataReceived(std::uint64_t length) {
  if (transfer_.stage.kind != AppUpdateStage::Kind::downloading) {
    return;
  }
  // Adds only what still fits: with room for 5 more, a chunk of 10 adds 5. A wrapped count would
  // throw the percent back.
  const std::uint64_t room = UINT64_MAX - transfer_.receivedByteCount;
  transfer_.receivedByteCount += std::min(room, length);
  transfer_.updateDownloadProgress();
  publish();
}

void AppUpdateController::extractionStarted() {
  if (intent_ != CheckIntent::download) {
    return;
  }
  // From here on `cancel` does nothing until the install wait, as `preparing` is not among the
  // stages it accepts.
  cancellation_ = nullptr;
  transfer_.setStage(AppUpdateStage::preparing());
  publish();
}

void AppUpdateController::extractionProgress(double fraction) {
  transfer_.extractionProgress(fraction);
  publish();
}

void AppUpdateController::readyToInstallAndRelaunch(UpdateReply reply) {
  installWhenIdle(std::move(reply));
}

void AppUpdateController::installingUpdate() {
  if (intent_ == CheckIntent::download) {
    transfer_.setStage(AppUpdateStage::of(AppUpdateStage::Kind::installing));
    publish();
  }
}

void AppUpdateController::updateInstalledAndRelaunched(const UpdateCallback& acknowledgement) {
  // Does not look at the intent. `finish` also gives back the lease held for the installation.
  finish(AppUpdateStage::of(AppUpdateStage::Kind::current), std::nullopt);
  if (acknowledgement) {
    acknowledgement();
  }
}

void AppUpdateController::dismissUpdateInstallation() {
  // A probe must not be ended by a dismissal, as `finishInformationCheck` still has to set its
  // result and the time of the next one.
  if (intent_ == CheckIntent::information) {
    return;
  }
  // While busy, a dismissal counts as cancelling. Otherwise the outcome, such as `failed` or
  // `unavailable`, is already published and only the leftovers are cleared.
  if (stage_.isBusy()) {
    finish(AppUpdateStage::of(AppUpdateStage::Kind::cancelled), std::nullopt);
    return;
  }
  intent_ = CheckIntent::none;
  cancellation_ = nullptr;
}

void AppUpdateController::installWhenIdle(UpdateReply reply) {
  // One installation at a time: `installTask_` stays set until `finish`, so a second request is
  // skipped even after the first has its lease and `installReply_` is empty again.
  if (intent_ != CheckIntent::download || installReply_ || installTask_) {
    reply(UpdateChoice::skip);
    return;
  }
  cancellation_ = nullptr;
  installReply_ = std::move(reply);
  transfer_.setStage(AppUpdateStage::of(AppUpdateStage::Kind::waitingToInstall));
  publish();
  installTask_ = std::make_shared<InstallTask>();
  scheduleLeaseAttempt(installTask_, Clock::Duration::zero());
}

// Tries to lease "/" and answers the stored reply once it has it. A failed try queues another 250
// ms later, with no limit on the number, until the task is cancelled or the controller is gone.
void AppUpdateController::scheduleLeaseAttempt(std::shared_ptr<InstallTask> task,
                                               Clock::Duration delay) {
  std::weak_ptr<AppUpdateController*> weakSelf = self_;
  ResourceMutationCoordinator* coordinator = environment_.coordinator;
  auto attempt = [weakSelf, task, coordinator] {
    if (task->cancelled) {
      return;
    }
    const auto lease = coordinator->acquire({"/"});
    if (!lease) {
      if (const auto self = weakSelf.lock()) {
        (*self)->scheduleLeaseAttempt(task, leaseRetryDelay);
      }
      return;
    }
    const auto self = weakSelf.lock();
    AppUpdateController* controller = self ? *self : nullptr;
    // The lease is already held at this point, so it has to be given back if the run ended or
    // nobody is left to answer.
    if (!controller || task->cancelled || controller->intent_ != CheckIntent::download ||
        !controller->installReply_) {
      coordinator->release(*lease);
      return;
    }
    // The lease is stored before anything is called, so whatever ends the run finds it in
    // `finish`. Taking the reply out means it is answered once, and publishing `installing` first
    // closes the way for `cancel`.
    controller->mutationLease_ = *lease;
    UpdateReply reply = std::exchange(controller->installReply_, nullptr);
    controller->transfer_.setStage(AppUpdateStage::of(AppUpdateStage::Kind::installing));
    controller->publish();
    reply(UpdateChoice::install);
  };
  if (delay == Clock::Duration::zero()) {
    // An immediate attempt has no handle to cancel and relies on the `cancelled` flag; a delayed
    // retry has both.
    task->pending = MainQueue::Scheduled();
    environment_.mainQueue->post(std::move(attempt));
  } else {
    task->pending = environment_.mainQueue->postAfter(delay, std::move(attempt));
  }
}

}  // namespace corvane

/*
 * Decides when the helper's service is registered, refreshed or reinstalled, working only through
 * the Effects it is given. The outcome of a step is judged by the service's status read afterwards
 * more than by the error the step returned. Preparing and reinstalling share cycle(), which
 * unregisters and then registers with retries, and both may ask the user for approval before the
 * final status is judged. The stored fingerprint is cleared before a cycle and saved again once
 * the service is enabled, so an interrupted run is not mistaken for a finished one.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <variant>

#include <PlatformKit/SystemLog.hpp>
#include <UninstallHelperClient/HelperRegistrationCore.hpp>

namespace corvane::HelperRegistrationCore {
namespace {

using Status = HelperService::Status;
using Level = SystemLog::Level;

constexpr std::string_view category = "uninstall-helper-setup";
constexpr std::string_view registrationFailed = "uninstall_helper_registration_failed";
constexpr std::string_view approvalRequired = "uninstall_helper_approval_required";

void log(Level level, const std::string& text) {
  SystemLog::write(level, category, text);
}

void logError(const std::string& text, const HelperService::Error& error) {
  log(Level::error, text + " domain=" + error.domain + " code=" + std::to_string(error.code));
}

std::string statusText(Status status) {
  return std::to_string(rawValue(status));
}

bool isEnabledOrAwaitingApproval(Status status) {
  return status == Status::enabled || status == Status::requiresApproval;
}

}  // namespace

// Makes one attempt more than there are delays: {0, 500} means one at once, one straight after it
// and one 500 ms later. std::monostate says that the service is registered or that no attempt
// reported an error, so callers must still read the status.
RetryOutcome registerWithRetries(const Effects& effects) {
  std::optional<HelperService::Error> lastError;
  for (std::size_t attempt = 0; attempt <= effects.retryDelaysMs.size(); ++attempt) {
    if (attempt > 0) {
      // Checked before a retry but not before the first attempt; cycle() makes that check itself.
      if (effects.stop.stop_requested()) {
        return Cancelled{};
      }
      const std::uint64_t delay = effects.retryDelaysMs[attempt - 1];
      if (delay != 0 && !waitMilliseconds(delay, effects.stop)) {
        return Cancelled{};
      }
    }
    const HelperService::Outcome registered = effects.service.registerService();
    // The status is read even after an error, because a registration that reported one may still
    // have taken effect.
    if (isEnabledOrAwaitingApproval(effects.service.status())) {
      return std::monostate{};
    }
    if (!registered) {
      lastError = registered.error();
    }
  }
  if (lastError) {
    return *lastError;
  }
  return std::monostate{};
}

namespace {

// An enabled service without a current fingerprint leaves the stored one as it is; any other
// status clears it.
void storeIfEnabled(const Effects& effects, Status status) {
  if (status == Status::enabled) {
    if (effects.currentFingerprint) {
      effects.saveFingerprint(effects.currentFingerprint);
    }
  } else {
    effects.saveFingerprint(std::nullopt);
  }
}

// The end of a preparation with the service in `status`.
HelperClientExpected<void> finishPreparation(const Effects& effects, Status status) {
  if (effects.stop.stop_requested()) {
    return helperCancellation();
  }
  log(Level::info, "prepared status=" + statusText(status));
  if (status == Status::enabled) {
    if (effects.currentFingerprint) {
      effects.saveFingerprint(effects.currentFingerprint);
    }
    return {};
  }
  effects.saveFingerprint(std::nullopt);
  return helperFailure(status == Status::requiresApproval ? approvalRequired : registrationFailed);
}

// After a failed registration step: the status must now be enabled or awaiting approval.
HelperClientExpected<void> requireRegisteredAfterFailure(const Effects& effects,
                                                         const std::string& line,
                                                         const HelperService::Error& error) {
  logError(line, error);
  // Awaiting approval passes as well, because the callers handle that status in a later step.
  if (!isEnabledOrAwaitingApproval(effects.service.status())) {
    return helperFailure(registrationFailed);
  }
  return {};
}

// A retry step's failure as the operation's: the cancellation, or the logged registration error.
HelperClientExpected<void> afterRetries(const Effects& effects, const RetryOutcome& outcome,
                                        const std::string& line) {
  if (std::holds_alternative<Cancelled>(outcome)) {
    return helperCancellation();
  }
  if (const auto* error = std::get_if<HelperService::Error>(&outcome)) {
    return requireRegisteredAfterFailure(effects, line, *error);
  }
  return {};
}

// Unregisters (an error only logged as `unregisterLine`), checks for cancellation and registers
// with retries (a failure logged as `registerLine`).
HelperClientExpected<void> cycle(const Effects& effects, const std::string& unregisterLine,
                                 const std::string& registerLine) {
  // A failure to unregister does not end the cycle: the service may not have been registered, and
  // the registration below decides the result.
  if (const HelperService::Outcome unregistered = effects.service.unregisterService();
      !unregistered) {
    logError(unregisterLine, unregistered.error());
  }
  if (effects.stop.stop_requested()) {
    return helperCancellation();
  }
  return afterRetries(effects, registerWithRetries(effects), registerLine);
}

}  // namespace

bool waitMilliseconds(std::uint64_t milliseconds, const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any wakeUp;
  std::unique_lock lock(mutex);
  // The predicate is always false, so a spurious wake-up does not end the wait; only the timeout
  // or a stop request does. Nothing notifies the condition variable, which is why it and the mutex
  // can be local.
  wakeUp.wait_for(lock, stop, std::chrono::milliseconds(milliseconds), [] { return false; });
  return !stop.stop_requested();
}

// Asks the user nothing and returns no error: it refreshes an enabled registration whose build has
// changed, and failures are only logged.
void synchronizeEnabledRegistration(const Effects& effects) {
  if (!effects.configurationAvailable || !effects.currentFingerprint) {
    effects.saveFingerprint(std::nullopt);
    return;
  }
  switch (effects.service.status()) {
    case Status::enabled: {
      if (effects.storedFingerprint == effects.currentFingerprint) {
        return;
      }
      log(Level::info, "refreshing enabled helper registration for updated binary");
      if (const HelperService::Outcome unregistered = effects.service.unregisterService();
          !unregistered) {
        logError("unregister before refresh reported", unregistered.error());
      }
      const RetryOutcome registered = registerWithRetries(effects);
      if (const auto* error = std::get_if<HelperService::Error>(&registered)) {
        logError("register during refresh failed", *error);
      } else if (std::holds_alternative<Cancelled>(registered)) {
        logError("register during refresh failed", HelperService::Error{"cancellation", 0});
      }
      // The status is read again whatever the retries returned, so a refresh that logged an error
      // but left the service enabled still stores the new fingerprint.
      storeIfEnabled(effects, effects.service.status());
      return;
    }
    case Status::notRegistered:
    case Status::notFound:
      effects.saveFingerprint(std::nullopt);
      return;
    case Status::requiresApproval:
    // Neither status shows that the registration is gone, so the stored fingerprint is kept.
    case Status::other:
      return;
  }
}

// An enabled service of the same build goes straight to finishPreparation(), a changed build is
// cycled, and an unregistered service is registered after the user agrees. Status `other` takes no
// branch and ends as a failed registration.
HelperClientExpected<void> prepareRegistration(const Effects& effects) {
  if (!effects.configurationAvailable) {
    return helperFailure(UninstallHelperFailure::configurationMissing);
  }
  if (effects.stop.stop_requested()) {
    return helperCancellation();
  }
  Status status = effects.service.status();
  log(Level::info, "prepare status=" + statusText(status));
  // A missing stored fingerprint counts as a change, since nothing differs from any value; a
  // missing current one does not, as there is nothing to compare.
  const bool changedBuild = status == Status::enabled && effects.currentFingerprint &&
                            effects.currentFingerprint != effects.storedFingerprint;
  if (changedBuild) {
    log(Level::info, "prepare cycling enabled helper registration for updated binary");
    // Cleared first, so if the cycle fails or is cancelled the next preparation sees a changed
    // build and tries again.
    effects.saveFingerprint(std::nullopt);
    // `failed` holds the step's result, and it is the false value that carries the error.
    if (auto failed = cycle(effects, "prepare unregister reported", "prepare re-register failed");
        !failed) {
      return failed;
    }
    status = effects.service.status();
  } else if (status == Status::notRegistered || status == Status::notFound) {
    if (!effects.confirmEnable()) {
      return helperFailure(UninstallHelperFailure::authorizationCancelled);
    }
    // The question can stay open for long, so a stop requested meanwhile is honoured before
    // systemd is changed.
    if (effects.stop.stop_requested()) {
      return helperCancellation();
    }
    if (const HelperService::Outcome registered = effects.service.registerService(); !registered) {
      if (auto failed =
              requireRegisteredAfterFailure(effects, "register failed", registered.error());
          !failed) {
        return failed;
      }
    }
    status = effects.service.status();
  }
  // Stands after both branches because a cycle and a first registration can each end awaiting
  // approval.
  if (status == Status::requiresApproval) {
    if (!effects.confirmApproval()) {
      return helperFailure(UninstallHelperFailure::authorizationCancelled);
    }
    status = effects.service.status();
  }
  return finishPreparation(effects, status);
}

// Cycles the registration even when the fingerprints match, and without the enable question.
HelperClientExpected<void> reinstallRegistration(const Effects& effects) {
  if (!effects.configurationAvailable) {
    return helperFailure(UninstallHelperFailure::configurationMissing);
  }
  if (effects.stop.stop_requested()) {
    return helperCancellation();
  }
  effects.saveFingerprint(std::nullopt);
  log(Level::info, "reinstalling helper registration to clear stale daemon");
  if (auto failed = cycle(effects, "reinstall unregister reported", "reinstall register failed");
      !failed) {
    return failed;
  }
  Status status = effects.service.status();
  if (status == Status::requiresApproval) {
    if (!effects.confirmApproval()) {
      return helperFailure(UninstallHelperFailure::authorizationCancelled);
    }
    // The user's "approved" is not taken as proof; the status must have become enabled.
    status = effects.service.status();
    if (effects.stop.stop_requested()) {
      return helperCancellation();
    }
    if (status == Status::requiresApproval) {
      return helperFailure(approvalRequired);
    }
  } else if (effects.stop.stop_requested()) {
    return helperCancellation();
  }
  if (status != Status::enabled) {
    return helperFailure(registrationFailed);
  }
  // Reached only with the service enabled; the earlier exits leave the fingerprint cleared.
  if (effects.currentFingerprint) {
    effects.saveFingerprint(effects.currentFingerprint);
  }
  return {};
}

}  // namespace corvane::HelperRegistrationCore

/*
 * Binds the registration logic to the real installation: it checks the installed files, gathers
 * the service, fingerprints and dialogs into an Effects value, and passes that to
 * HelperRegistrationCore. prepare() and reinstallRegistration() go through checkedEffects() and
 * report why a check failed, while synchronizeEnabledRegistrationIfNeeded() reports nothing and
 * clears the stored fingerprint instead. That fingerprint, kept in the user defaults per service
 * name, is the state the operations share from one run to the next.
 */
#include <PlatformKit/PropertyValue.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <UninstallHelperClient/HelperInstallation.hpp>
#include <UninstallHelperClient/HelperRegistration.hpp>

namespace corvane {

HelperRegistration::HelperRegistration(Settings settings) : settings_(std::move(settings)) {}

HelperRegistration::State HelperRegistration::state(const UninstallHelperEndpoint& endpoint) const {
  // An untrusted helper ends here, before the service is asked for its status.
  if (!settings_.validateHelper(settings_.installationRoot)) {
    return State::unavailable;
  }
  const HelperService::Status status = settings_.service(endpoint.serviceName).status();
  if (!HelperInstallation::configurationAvailable(endpoint.serviceName,
                                                  settings_.installationRoot)) {
    return State::unavailable;
  }
  switch (status) {
    case HelperService::Status::notRegistered:
    case HelperService::Status::notFound:
      return State::notRegistered;
    case HelperService::Status::requiresApproval:
      return State::requiresApproval;
    case HelperService::Status::enabled:
      return State::enabled;
    case HelperService::Status::other:
      break;
  }
  return State::unavailable;
}

// Expects the caller to have checked the configuration, since configurationAvailable is simply set
// to true. Both fingerprints are read once, here, so the value describes this moment and should be
// built anew for each operation.
HelperRegistrationCore::Effects HelperRegistration::effects(const UninstallHelperEndpoint& endpoint,
                                                            const std::stop_token& stop) const {
  const std::string& name = endpoint.serviceName;
  // Dereferenced without a check when a question is asked, so Settings must supply a real object
  // in place of the nullptr default.
  const UserDefaults* defaults = settings_.defaults;
  HelperRegistrationCore::Effects effects{
      .service = settings_.service(name),
      .configurationAvailable = true,
      .currentFingerprint =
          HelperInstallation::bundledServiceFingerprint(name, settings_.installationRoot),
      .storedFingerprint = storedFingerprint(name),
      .saveFingerprint =
          [this, name](const std::optional<std::string>& fingerprint) {
            // The callbacks capture `this`, so the effects must not outlive this object; `name` is
            // copied because the endpoint may be gone by then.
            setStoredFingerprint(fingerprint, name);
          },
      .retryDelaysMs = settings_.retryDelaysMs,
      .confirmEnable =
          [this, defaults] {
            return settings_.confirm(HelperApprovalDialogs::enableTexts(*defaults));
          },
      .confirmApproval =
          [this, defaults] {
            HelperApprovalDialogs::openSystemSettings();
            return settings_.confirm(HelperApprovalDialogs::approvalTexts(*defaults));
          },
      .stop = stop,
  };
  return effects;
}

void HelperRegistration::synchronizeEnabledRegistrationIfNeeded(
    const UninstallHelperEndpoint& endpoint) const {
  if (!HelperInstallation::configurationAvailable(endpoint.serviceName,
                                                  settings_.installationRoot) ||
      !settings_.validateHelper(settings_.installationRoot)) {
    // With no stored fingerprint, a service that is still enabled looks like a changed build to
    // the next prepare(), which then registers it again.
    setStoredFingerprint(std::nullopt, endpoint.serviceName);
    return;
  }
  // An empty stop token never reports a stop, so this refresh cannot be cancelled.
  HelperRegistrationCore::synchronizeEnabledRegistration(effects(endpoint, {}));
}

HelperClientExpected<HelperRegistrationCore::Effects> HelperRegistration::checkedEffects(
    const UninstallHelperEndpoint& endpoint, const std::stop_token& stop) const {
  // The configuration is checked before trust, so missing or altered units are reported as a
  // missing configuration and not as a trust failure.
  if (!HelperInstallation::configurationAvailable(endpoint.serviceName,
                                                  settings_.installationRoot)) {
    return helperFailure(UninstallHelperFailure::configurationMissing);
  }
  if (auto trusted = settings_.validateHelper(settings_.installationRoot); !trusted) {
    return Unexpected(HelperClientError(trusted.error()));
  }
  HelperRegistrationCore::Effects checked = effects(endpoint, stop);
  // The fingerprint reads the files again, so it can be absent even though the check above passed,
  // for example when the helper is executable but not readable.
  if (!checked.currentFingerprint) {
    return helperFailure(UninstallHelperFailure::configurationMissing);
  }
  return checked;
}

HelperClientExpected<void> HelperRegistration::prepare(const UninstallHelperEndpoint& endpoint,
                                                       const std::stop_token& stop) const {
  HelperClientExpected<HelperRegistrationCore::Effects> checked = checkedEffects(endpoint, stop);
  if (!checked) {
    return Unexpected(checked.error());
  }
  return HelperRegistrationCore::prepareRegistration(*checked);
}

HelperClientExpected<void> HelperRegistration::reinstallRegistration(
    const UninstallHelperEndpoint& endpoint, const std::stop_token& stop) const {
  HelperClientExpected<HelperRegistrationCore::Effects> checked = checkedEffects(endpoint, stop);
  if (!checked) {
    return Unexpected(checked.error());
  }
  return HelperRegistrationCore::reinstallRegistration(*checked);
}

HelperClientExpected<void> HelperRegistration::unregister(
    const UninstallHelperEndpoint& endpoint) const {
  // Forgotten before systemd is asked, so a failed unregistration also leaves no fingerprint
  // behind and the next prepare() starts a fresh registration cycle.
  setStoredFingerprint(std::nullopt, endpoint.serviceName);
  if (!settings_.service(endpoint.serviceName).unregisterService()) {
    return helperFailure("uninstall_helper_registration_failed");
  }
  return {};
}

std::optional<std::string> HelperRegistration::storedFingerprint(
    std::string_view serviceName) const {
  const auto stored =
      settings_.defaults->string(std::string(fingerprintKeyPrefix) + std::string(serviceName));
  return stored ? std::optional<std::string>(*stored) : std::nullopt;
}

void HelperRegistration::setStoredFingerprint(const std::optional<std::string>& fingerprint,
                                              std::string_view serviceName) const {
  const std::string key = std::string(fingerprintKeyPrefix) + std::string(serviceName);
  // No fingerprint means no key: the entry is removed, so storedFingerprint() gives nothing and
  // not an empty string.
  if (fingerprint) {
    (void)settings_.defaults->set(key, PropertyValue(*fingerprint));
  } else {
    (void)settings_.defaults->remove(key);
  }
}

}  // namespace corvane

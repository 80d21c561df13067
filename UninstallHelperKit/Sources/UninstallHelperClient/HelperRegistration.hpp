// The helper's registration with systemd for the installation the application runs from: the
// state the helper panel shows, and the operations of the registration logic bound to the
// installed files, the service, the stored fingerprint and the dialogs. Every operation blocks
// (systemctl runs) and must not run on the main thread; the dialogs are shown there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <UninstallHelperClient/HelperApprovalDialogs.hpp>
#include <UninstallHelperClient/HelperClientError.hpp>
#include <UninstallHelperClient/HelperRegistrationCore.hpp>
#include <UninstallHelperClient/HelperService.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>

namespace corvane {

class UserDefaults;

class HelperRegistration {
 public:
  enum class State { unavailable, notRegistered, requiresApproval, enabled };

  // The stored fingerprint's key: this prefix + the service name.
  static constexpr std::string_view fingerprintKeyPrefix = "uninstallHelper.registeredFingerprint.";

  struct Settings {
    std::string installationRoot;
    // The service of a service name.
    std::function<HelperService(const std::string& serviceName)> service;
    // Asks one question of the user.
    HelperApprovalDialogs::Confirm confirm;
    UserDefaults* defaults = nullptr;
    // The trust check of the installed helper.
    std::function<Expected<void, UninstallHelperFailure>(std::string_view root)> validateHelper;
    std::vector<std::uint64_t> retryDelaysMs = HelperRegistrationCore::retryDelaysMs;
  };

  explicit HelperRegistration(Settings settings);

  // What the helper panel shows: `unavailable` when the helper fails its trust check, the
  // configuration is not available or the status is another; a missing unit is `notRegistered`.
  [[nodiscard]] State state(const UninstallHelperEndpoint& endpoint) const;

  void synchronizeEnabledRegistrationIfNeeded(const UninstallHelperEndpoint& endpoint) const;
  [[nodiscard]] HelperClientExpected<void> prepare(const UninstallHelperEndpoint& endpoint,
                                                   const std::stop_token& stop) const;
  [[nodiscard]] HelperClientExpected<void> reinstallRegistration(
      const UninstallHelperEndpoint& endpoint, const std::stop_token& stop) const;
  // Removes the stored fingerprint and unregisters: "uninstall_helper_registration_failed" when
  // systemctl reports an error.
  [[nodiscard]] HelperClientExpected<void> unregister(
      const UninstallHelperEndpoint& endpoint) const;

  [[nodiscard]] std::optional<std::string> storedFingerprint(std::string_view serviceName) const;
  void setStoredFingerprint(const std::optional<std::string>& fingerprint,
                            std::string_view serviceName) const;

 private:
  // The checks before preparing or reinstalling, then the effects for the cores.
  [[nodiscard]] HelperClientExpected<HelperRegistrationCore::Effects> checkedEffects(
      const UninstallHelperEndpoint& endpoint, const std::stop_token& stop) const;
  [[nodiscard]] HelperRegistrationCore::Effects effects(const UninstallHelperEndpoint& endpoint,
                                                        const std::stop_token& stop) const;

  Settings settings_;
};

}  // namespace corvane

// The decisions of the helper's registration, with every outside effect handed in: keeping an
// enabled registration in step with the installed build at start, preparing the registration
// before a connection (asking the user's consent first), and cycling it once when the helper does
// not answer properly. The stored fingerprint names the build last seen enabled.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include <UninstallHelperClient/HelperClientError.hpp>
#include <UninstallHelperClient/HelperService.hpp>

namespace corvane::HelperRegistrationCore {

// The waits before the second, third and fourth registration call.
inline const std::vector<std::uint64_t> retryDelaysMs = {250, 500, 1000};

struct Effects {
  HelperService service;
  bool configurationAvailable = true;
  std::optional<std::string> currentFingerprint;
  std::optional<std::string> storedFingerprint;
  // Stores the fingerprint; nothing removes it.
  std::function<void(const std::optional<std::string>&)> saveFingerprint;
  std::vector<std::uint64_t> retryDelaysMs = HelperRegistrationCore::retryDelaysMs;
  std::function<bool()> confirmEnable;
  std::function<bool()> confirmApproval;
  // Checked where the steps say, and during the retry waits.
  std::stop_token stop;
};

// The end of a registration with retries: success (the status became enabled or awaits approval,
// or no call failed), the error of the last failed call, or the cancellation.
struct Cancelled {
  friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
using RetryOutcome = std::variant<std::monostate, HelperService::Error, Cancelled>;

// Registers, reading the status after each call, up to once more per retry delay; checks for
// cancellation and waits before each retry.
[[nodiscard]] RetryOutcome registerWithRetries(const Effects& effects);

// Re-registers an enabled service whose stored fingerprint is not the current one; removes the
// stored fingerprint when the service is not registered or the build is unknown. Never fails.
void synchronizeEnabledRegistration(const Effects& effects);

// Makes sure the service is enabled: asks before the first registration, cycles an enabled
// registration of another build, asks for the approval the service may require.
// "uninstall_helper_configuration_missing", "uninstall_authorization_cancelled",
// "uninstall_helper_registration_failed", "uninstall_helper_approval_required" or the
// cancellation.
[[nodiscard]] HelperClientExpected<void> prepareRegistration(const Effects& effects);

// Unregisters and registers again, whatever the status; fails like `prepareRegistration`. The
// stored fingerprint of `effects` is not read.
[[nodiscard]] HelperClientExpected<void> reinstallRegistration(const Effects& effects);

// Waits `milliseconds` unless `stop` is requested first; false when it was.
[[nodiscard]] bool waitMilliseconds(std::uint64_t milliseconds, const std::stop_token& stop);

}  // namespace corvane::HelperRegistrationCore

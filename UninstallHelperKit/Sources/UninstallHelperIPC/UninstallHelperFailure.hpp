// The failure of the helper connection and the daemon: one code, which is also its description.
// These are the codes a move reply carries when no result exists; none names a path or errno.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

struct UninstallHelperFailure {
  static constexpr std::string_view rootRequired = "uninstall_helper_root_required";
  static constexpr std::string_view signatureInvalid = "uninstall_helper_signature_invalid";
  static constexpr std::string_view configurationMissing = "uninstall_helper_configuration_missing";
  static constexpr std::string_view callerInvalid = "uninstall_helper_caller_invalid";
  static constexpr std::string_view authorizationPolicyInvalid =
      "uninstall_helper_authorization_policy_invalid";
  static constexpr std::string_view authorizationInvalid = "uninstall_helper_authorization_invalid";
  static constexpr std::string_view authorizationDenied = "uninstall_helper_authorization_denied";
  static constexpr std::string_view authorizationExpired = "uninstall_helper_authorization_expired";
  // Without "helper_": the user dismissed the administrator prompt.
  static constexpr std::string_view authorizationCancelled = "uninstall_authorization_cancelled";
  static constexpr std::string_view connectionInvalid = "uninstall_helper_connection_invalid";
  static constexpr std::string_view requestInvalid = "uninstall_helper_request_invalid";
  static constexpr std::string_view unavailable = "uninstall_helper_unavailable";
  // The daemon could not start for a reason that has no code of its own.
  static constexpr std::string_view startFailed = "uninstall_helper_start_failed";

  std::string code;

  [[nodiscard]] const std::string& description() const { return code; }
  friend bool operator==(const UninstallHelperFailure&, const UninstallHelperFailure&) = default;
};

}  // namespace corvane

// The helper's registration as systemd keeps it: the helper's socket unit, read with
// `systemctl is-enabled` and switched with `systemctl enable --now` and `disable --now`, which
// polkit may have an administrator approve. Commands run through the process runner on the
// calling thread, never the main thread.
#pragma once

#include <string>
#include <string_view>

#include <UninstallHelperClient/HelperService.hpp>

namespace corvane::SystemdHelperService {

// Reading the status; switching, which may wait for the administrator's password.
inline constexpr double statusTimeoutSeconds = 15;
inline constexpr double switchTimeoutSeconds = 300;
// The error domain of a failed switch; its code is systemctl's exit status.
inline constexpr std::string_view errorDomain = "systemctl";

// The status `systemctl is-enabled` reported with `exitCode` and its two outputs: "enabled" and
// "disabled" as they say, "not-found" or a unit file systemd does not know `notFound`, anything
// else (masked, static, no bus) `other`.
[[nodiscard]] HelperService::Status statusFromIsEnabled(int exitCode, std::string_view output,
                                                        std::string_view errors);

// The service of the unit `serviceName` + ".socket", run by `systemctlPath`.
[[nodiscard]] HelperService service(std::string systemctlPath, std::string serviceName);

}  // namespace corvane::SystemdHelperService

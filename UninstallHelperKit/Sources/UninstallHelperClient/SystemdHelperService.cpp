/*
 * Turns systemctl runs into the statuses and outcomes the registration logic works with. The
 * service built here holds three functions that start a systemctl process for the same socket unit
 * when called and keep no state between calls. A run that cannot be completed becomes a plain
 * value: an error for a switch, the status other for a reading.
 */
#include <PlatformKit/ProcessRunner.hpp>
#include <UninstallHelperClient/SystemdHelperService.hpp>

namespace corvane {

// The number follows the order of the enumerators, from 0 for notRegistered to 4 for other, so
// reordering them changes what the log says.
long rawValue(HelperService::Status status) {
  return static_cast<long>(status);
}

namespace SystemdHelperService {
namespace {

const ProcessOutputLimits outputLimits(1 << 16, 1 << 16);

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  // "enabled\n" has first 0 and last 6, so 7 characters are kept.
  return std::string(text.substr(first, last - first + 1));
}

HelperService::Outcome runSwitch(const std::string& systemctl, const std::string& verb,
                                 const std::string& unit) {
  const ProcessRunner::Outcome outcome =
      ProcessRunner::runSync({systemctl, verb, "--now", unit}, std::nullopt, std::nullopt,
                             switchTimeoutSeconds, outputLimits);
  if (!outcome) {
    // -1 marks a command that gave no outcome, a value no exit status can have.
    return Unexpected(HelperService::Error{std::string(errorDomain), -1});
  }
  if (outcome->exitCode != 0 || outcome->terminationSignal != 0 || outcome->timedOut) {
    return Unexpected(HelperService::Error{std::string(errorDomain), outcome->exitCode});
  }
  return {};
}

}  // namespace

HelperService::Status statusFromIsEnabled(int exitCode, std::string_view output,
                                          std::string_view errors) {
  const std::string state = trimmed(output);
  // Exit code 0 is required just for enabled; is-enabled exits non-zero for a disabled unit, so
  // the test for disabled ignores the code.
  if (state == "enabled" && exitCode == 0) {
    return HelperService::Status::enabled;
  }
  if (state == "disabled") {
    return HelperService::Status::notRegistered;
  }
  // Older systemctl reports an unknown unit only on standard error.
  const bool unknownUnitFile = errors.starts_with("Failed to get unit file state for ") &&
                               errors.find("No such file or directory") != std::string_view::npos;
  if (state == "not-found" || (state.empty() && unknownUnitFile)) {
    return HelperService::Status::notFound;
  }
  return HelperService::Status::other;
}

HelperService service(std::string systemctlPath, std::string serviceName) {
  const std::string unit = serviceName + ".socket";
  HelperService service;
  service.status = [systemctlPath, unit] {
    const ProcessRunner::Outcome outcome =
        ProcessRunner::runSync({systemctlPath, "is-enabled", unit}, std::nullopt, std::nullopt,
                               statusTimeoutSeconds, outputLimits);
    if (!outcome || outcome->terminationSignal != 0 || outcome->timedOut) {
      return HelperService::Status::other;
    }
    return statusFromIsEnabled(outcome->exitCode, outcome->stdoutString(), outcome->stderrString());
  };
  service.registerService = [systemctlPath, unit] {
    return runSwitch(systemctlPath, "enable", unit);
  };
  service.unregisterService = [systemctlPath, unit] {
    return runSwitch(systemctlPath, "disable", unit);
  };
  return service;
}

}  // namespace SystemdHelperService
}  // namespace corvane

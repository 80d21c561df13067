// The helper's registration with systemd, as the registration logic sees it: a status to read and
// a registration and unregistration to ask for, each of which may fail with an error that only
// goes into the log.
#pragma once

#include <functional>
#include <string>

#include <PlatformKit/Expected.hpp>

namespace corvane {

struct HelperService {
  enum class Status {
    notRegistered,     // the socket unit is installed and disabled
    enabled,           // enabled: systemd starts the helper on a connection
    requiresApproval,  // never reported by systemd; kept for the registration logic
    notFound,          // no such unit
    other,             // masked, static, or the status could not be read
  };

  // What a failed registration or unregistration reported.
  struct Error {
    std::string domain;
    long code = 0;
    friend bool operator==(const Error&, const Error&) = default;
  };

  using Outcome = Expected<void, Error>;

  std::function<Status()> status;
  std::function<Outcome()> registerService;
  std::function<Outcome()> unregisterService;
};

// The status as the log writes it.
[[nodiscard]] long rawValue(HelperService::Status status);

}  // namespace corvane

// Where the in-use guards' live probes find the system: the open-file lister, the process lister
// and the /proc tree, how long each listing may take, and the cancellation of the work that asks.
// Tests point each at a fake.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <PlatformKit/Cancellation.hpp>

namespace corvane {

struct CleanupProbeSettings {
  // Places where lsof is looked for, in order; the first executable file is used. Debian keeps it
  // in /usr/bin.
  std::vector<std::string> lsofLocations = {"/usr/sbin/lsof", "/usr/bin/lsof"};
  // The process lister that gives full command lines.
  std::string psPath = "/bin/ps";
  // The process information tree: running programs, their owners and executables.
  std::string procRoot = "/proc";
  // Seconds each probe may run before it is stopped and answers that it cannot tell: lsof over
  // the whole system, lsof over one file and its companions, and the process lister.
  double openFileListingTimeout = 4.0;
  double openFileProbeTimeout = 2.0;
  double processListingTimeout = 2.0;
  // Stops a probe that is running; it then answers that it cannot tell.
  CancellationToken cancellation;
  // How much of a probe's standard output and error is kept.
  static constexpr std::ptrdiff_t outputBytes = 8 * 1024 * 1024;
  static constexpr std::ptrdiff_t errorOutputBytes = 1024 * 1024;

  // The first of `lsofLocations` that is an executable regular file (links followed).
  [[nodiscard]] std::optional<std::string> lsofExecutable() const;
};

}  // namespace corvane

/*
 * Finds the lsof program by testing the configured places on disk at each call, keeping no result.
 */
#include <unistd.h>

#include <sys/stat.h>

#include <CleanupKit/Guards/CleanupProbeSettings.hpp>

namespace corvane {

std::optional<std::string> CleanupProbeSettings::lsofExecutable() const {
  for (const std::string& location : lsofLocations) {
    struct stat status {};
    // Folders can pass the execute check too, hence the file type test.
    if (::stat(location.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(location.c_str(), X_OK) == 0) {
      return location;
    }
  }
  return std::nullopt;
}

}  // namespace corvane

#include <mutex>
#include <string>
#include <syslog.h>

#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/SystemLog.hpp>

namespace corvane::SystemLog {

void write(Level level, std::string_view category, std::string_view text) {
  static std::once_flag opened;
  std::call_once(opened, [] {  // The identifier is a literal, so its text ends in a null.
    ::openlog(PlatformContext::bundleIdentifier.data(), LOG_PID, LOG_USER);
  });
  const std::string line = "[" + std::string(category) + "] " + std::string(text);
  ::syslog(level == Level::error ? LOG_ERR : LOG_INFO, "%s", line.c_str());
}

}  // namespace corvane::SystemLog

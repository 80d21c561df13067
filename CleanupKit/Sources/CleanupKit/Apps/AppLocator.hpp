// Finds where an application with a given bundle identifier is installed, the way the desktop
// would open it: the first bundle declaring that identifier in the context's application roots,
// system applications included. Container ownership asks it whether a container's owner still
// exists somewhere, so it must really look: answering "not found" too readily would make a
// living application's data look orphaned.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

// Not shared between threads. The roots are searched once, on the first lookup, and the answers
// are kept for the locator's life: make one per task (a scan of many containers shares one).
class AppLocator {
 public:
  explicit AppLocator(const PlatformContext& context);

  // The path of the first bundle (in root order, then name order) whose declared identifier
  // equals `bundleID` ignoring case; nothing when none declares it.
  [[nodiscard]] std::optional<std::string> applicationPath(std::string_view bundleID);

 private:
  void buildIndex();

  PlatformContext context_;
  bool indexed_ = false;
  std::unordered_map<std::string, std::string> pathsByIdentifier_;  // lower-cased identifier
};

}  // namespace corvane

/*
 * Sends the changed paths out as one notification and reads them back on the observer's side.
 */
#include <algorithm>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>

namespace corvane::CleanupResourceEvents {

void publish(std::vector<std::string> paths, const NotificationCenter& center) {
  // Sorting brings equal paths together; unique removes only neighbouring duplicates.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  if (paths.empty()) {
    return;
  }
  center.post(std::string(didChange), {{std::string(pathsKey), std::move(paths)}});
}

std::vector<std::string> paths(const Notification& notification) {
  if (notification.name != didChange) {
    return {};
  }
  // A notification without a usable list gives an empty one.
  return notification.value<std::vector<std::string>>(std::string(pathsKey))
      .value_or(std::vector<std::string>{});
}

}  // namespace corvane::CleanupResourceEvents

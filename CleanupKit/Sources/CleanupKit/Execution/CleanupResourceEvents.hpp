// The in-process notification that a destructive operation changed files: posted after the
// change with the changed paths, so pages that show data derived from the file system (the
// cleanup preview, the AI tool cleanup list, the disk map, the software list) drop or rescan what
// it touches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/NotificationCenter.hpp>

namespace corvane::CleanupResourceEvents {

// The notification's name.
inline constexpr std::string_view didChange = "com.corvane.resourcesChanged";
// The user-info key whose value is a std::vector<std::string> of the changed paths.
inline constexpr std::string_view pathsKey = "paths";

// Posts `didChange` with `paths` sorted and without duplicates, or nothing when the list is
// empty. Observers run synchronously on the calling thread; one that touches interface state
// moves to the main queue itself.
void publish(std::vector<std::string> paths,
             const NotificationCenter& center = NotificationCenter::shared());

// The changed paths a `didChange` notification carries; empty for any other notification.
[[nodiscard]] std::vector<std::string> paths(const Notification& notification);

}  // namespace corvane::CleanupResourceEvents

/*
 * Builds the system and desktop names for the assistant's prompt from os-release and an
 * environment variable, and joins them into one line.
 */
#include "Services/AI/AIDesktopDescription.hpp"

#include <cstdlib>

#include <PlatformKit/Text.hpp>

namespace corvane {

AIDesktopDescription AIDesktopDescription::of(const OperatingSystemRelease& system,
                                              std::string_view currentDesktop) {
  AIDesktopDescription made;
  made.systemName = system.fullName().value_or(std::string(OperatingSystemRelease::defaultName));
  // Each pass takes the text before the next colon, and a missing colon ends the loop.
  // "ubuntu:GNOME" becomes "ubuntu/GNOME", while ":KDE" becomes "KDE" without a leading slash.
  while (!currentDesktop.empty()) {
    const std::size_t colon = currentDesktop.find(':');
    const std::string name = Text::trimmingWhitespaceAndNewlines(currentDesktop.substr(0, colon));
    if (!name.empty()) {
      made.desktopName += (made.desktopName.empty() ? "" : "/") + name;
    }
    currentDesktop =
        colon == std::string_view::npos ? std::string_view() : currentDesktop.substr(colon + 1);
  }
  return made;
}

const AIDesktopDescription& AIDesktopDescription::shared() {
  static const AIDesktopDescription description = [] {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // The variable may be unset, and a string view must not be built from a null pointer.
    return of(OperatingSystemRelease::read(), desktop != nullptr ? desktop : "");
  }();
  return description;
}

std::string AIDesktopDescription::line() const {
  return desktopName.empty() ? systemName : systemName + " \u00b7 " + desktopName;
}

}  // namespace corvane

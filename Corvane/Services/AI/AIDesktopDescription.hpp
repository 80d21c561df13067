// The Linux desktop the assistant looks after, as its system prompt names it: the distribution
// from os-release and the desktop environment from XDG_CURRENT_DESKTOP, so the model answers for
// this system and not for another one.
#pragma once

#include <string>
#include <string_view>

#include <PlatformKit/OperatingSystemRelease.hpp>

namespace corvane {

struct AIDesktopDescription {
  // os-release's full name ("Debian GNU/Linux 12 (bookworm)"), "Linux" when it gives none.
  std::string systemName;
  // The desktop's names ("GNOME", "KDE"; several joined by "/"); empty when none is set.
  std::string desktopName;

  // From an os-release and a value of XDG_CURRENT_DESKTOP (a colon-separated list such as
  // "ubuntu:GNOME"; blank entries are dropped).
  [[nodiscard]] static AIDesktopDescription of(const OperatingSystemRelease& system,
                                               std::string_view currentDesktop);
  // This machine's, read once.
  [[nodiscard]] static const AIDesktopDescription& shared();

  // The system, then " · " and the desktop when one is known: "Debian GNU/Linux 12 (bookworm) ·
  // GNOME".
  [[nodiscard]] std::string line() const;

  friend bool operator==(const AIDesktopDescription&, const AIDesktopDescription&) = default;
};

}  // namespace corvane

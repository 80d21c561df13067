// Starting the application when the user logs in, as an XDG autostart entry:
// `<config home>/autostart/zir.oruziru.rod.desktop`, named like the installed desktop entry, whose
// `Exec=` runs this executable (the AppImage file when run from one). The settings page's switch
// calls `setEnabled` and shows the outcome.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

enum class LaunchAtLoginStatus {
  // Our entry exists and is not hidden.
  enabled,
  // No entry of ours, or one marked `Hidden=true`.
  notRegistered,
  // Registered but waiting for the user's approval; a plain autostart entry never is.
  requiresApproval,
  // The executable's path cannot be read, so there is nothing to start.
  notFound,
};

struct LaunchAtLoginResult {
  bool ok = false;
  LaunchAtLoginStatus status = LaunchAtLoginStatus::notRegistered;
  // The system's description of a failed request, or the text of the outcome; none on success.
  std::optional<std::string> error;
  bool operator==(const LaunchAtLoginResult&) const = default;
};

namespace LaunchAtLogin {

struct Environment {
  // The XDG configuration folder the autostart folder lies in.
  std::string configHome;
  // The program to start; none when its path cannot be read.
  std::optional<std::string> executable;
  // Reads the status after a request; empty: read from the autostart entry.
  std::function<LaunchAtLoginStatus()> statusReader;
};

// The machine's: the shared context's configuration folder, and `APPIMAGE` when set, else the
// path of /proc/self/exe.
[[nodiscard]] Environment current();

// Writes (enabled) or removes our autostart entry, then reads the status afresh. A refused
// request gives ok false with the system's description; enabling that does not leave the entry
// enabled gives ok false with "settings.launch_needs_approval" or "settings.launch_failed";
// disabling is ok whenever the request succeeded (an entry already gone counts as removed).
[[nodiscard]] LaunchAtLoginResult setEnabled(bool enabled, const Environment& environment);
[[nodiscard]] LaunchAtLoginResult setEnabled(bool enabled);

// The status as our autostart entry says.
[[nodiscard]] LaunchAtLoginStatus status(const Environment& environment);

// `<configHome>/autostart/zir.oruziru.rod.desktop`.
[[nodiscard]] std::string entryPath(std::string_view configHome);

// The `Exec=` value that runs `executable` with no arguments: the path quoted as the Desktop Entry
// specification says, with "%" doubled and the value's own backslashes escaped.
[[nodiscard]] std::string execValue(std::string_view executable);

}  // namespace LaunchAtLogin
}  // namespace corvane

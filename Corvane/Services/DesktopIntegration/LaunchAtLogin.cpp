/*
 * Turns starting at login on and off by writing or deleting one desktop entry, and reads the state
 * back from that same file. An environment value carries the configuration folder, the program
 * path and an optional status reader through the calls, so the functions that take it keep no
 * state of their own. A change runs first and the status is read after it, so the result tells
 * what is in force rather than what was asked for.
 */
#include "Services/DesktopIntegration/LaunchAtLogin.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PlatformContext.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::LaunchAtLogin {
namespace {

std::optional<std::string> runningExecutable() {
  // Inside an AppImage, /proc/self/exe points into a mount that goes away on exit, so the image
  // file's own path comes first. Only an absolute path is taken.
  if (const char* image = std::getenv("APPIMAGE"); image != nullptr && *image == '/') {
    return std::string(image);
  }
  std::string path(PATH_MAX, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path short without an error and adds no nul, so a completely filled
  // buffer is treated as cut off.
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    return std::nullopt;
  }
  path.resize(static_cast<std::size_t>(length));
  return path;
}

std::string desktopEntry(std::string_view executable) {
  std::string entry = "[Desktop Entry]\nType=Application\nName=Corvane\n";
  entry += "Exec=" + execValue(executable) + "\n";
  entry += "X-GNOME-Autostart-enabled=true\n";
  return entry;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  return first == std::string_view::npos ? std::string()
                                         : std::string(text.substr(first, last - first + 1));
}

// Whether the entry's main group sets `Hidden=true`.
bool hidden(const std::string& content) {
  std::istringstream lines(content);
  std::string line;
  bool inMainGroup = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("[")) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    // Keys of other groups are passed over, and the first Hidden key decides. Spaces around the
    // equals sign are allowed, so "Hidden = true" counts, but "True" does not.
    if (inMainGroup && equals != std::string::npos &&
        trimmed(std::string_view(line).substr(0, equals)) == "Hidden") {
      return trimmed(std::string_view(line).substr(equals + 1)) == "true";
    }
  }
  return false;
}

std::string failure(const PlatformError& error) {
  return error.message;
}

}  // namespace

Environment current() {
  return {.configHome = PlatformContext::shared().configHome, .executable = runningExecutable()};
}

std::string entryPath(std::string_view configHome) {
  return std::string(configHome) + "/autostart/" + std::string(PlatformContext::bundleIdentifier) +
         ".desktop";
}

// Works in two passes, because a reader undoes the string escapes before the quoting. The path
// /opt/a$b is first quoted as "/opt/a\$b" and then stored as "/opt/a\\$b"; /opt/50% becomes
// "/opt/50%%".
std::string execValue(std::string_view executable) {
  std::string quoted = "\"";
  for (const char character : executable) {
    if (character == '"' || character == '`' || character == '$' || character == '\\') {
      quoted += '\\';
    }
    quoted += character == '%' ? std::string("%%") : std::string(1, character);
  }
  quoted += '"';
  // The value is a string of the entry first: its own backslashes are escaped again.
  std::string value;
  for (const char character : quoted) {
    value += character == '\\' ? std::string("\\\\") : std::string(1, character);
  }
  return value;
}

LaunchAtLoginStatus status(const Environment& environment) {
  // Checked before the file, so an existing entry still gives notFound when the program's path is
  // unknown.
  if (!environment.executable) {
    return LaunchAtLoginStatus::notFound;
  }
  const auto content = FileSystem::readRegularFile(entryPath(environment.configHome), 1024 * 1024);
  // A read that fails for whatever reason counts as no entry, not as an error.
  if (!content.hasValue() || hidden(content.value())) {
    return LaunchAtLoginStatus::notRegistered;
  }
  return LaunchAtLoginStatus::enabled;
}

LaunchAtLoginResult setEnabled(bool enabled, const Environment& environment) {
  std::optional<std::string> refused;
  const std::string path = entryPath(environment.configHome);
  if (enabled) {
    // Each step runs only if the one before it succeeded, and the first failure supplies the
    // message.
    if (!environment.executable) {
      refused = L10n::string("settings.launch_failed");
    } else if (const Status folder =
                   FileSystem::createDirectories(environment.configHome + "/autostart");
               !folder.hasValue()) {
      refused = failure(folder.error());
    } else if (const Status written =
                   FileSystem::writeAtomically(path, desktopEntry(*environment.executable), 0644);
               !written.hasValue()) {
      refused = failure(written.error());
    }
  } else if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    refused = failure(PlatformError::posix(errno, "unlink"));
  }
  // Read even after a refusal, so that the caller can show the real state next to the error.
  const LaunchAtLoginStatus now =
      environment.statusReader ? environment.statusReader() : status(environment);
  if (refused) {
    return {.ok = false, .status = now, .error = refused};
  }
  // Turning off is judged by the request alone. Turning on also needs the status to agree: a
  // written entry with a status of requiresApproval gives ok false.
  if (!enabled || now == LaunchAtLoginStatus::enabled) {
    return {.ok = true, .status = now};
  }
  return {.ok = false,
          .status = now,
          .error = L10n::string(now == LaunchAtLoginStatus::requiresApproval
                                    ? textKey("settings.launch_needs_approval")
                                    : textKey("settings.launch_failed"))};
}

LaunchAtLoginResult setEnabled(bool enabled) {
  return setEnabled(enabled, current());
}

}  // namespace corvane::LaunchAtLogin

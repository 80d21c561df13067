// Asks a running application to quit, politely (SIGTERM, never SIGKILL), after checking that the
// process is still the one that was shown and is an ordinary application of a third party that
// belongs to this user. The process is pinned by a pidfd before the checks, so a pid reused in the
// meantime can never receive the signal. The request does not wait for the process to end.
#pragma once

#include <array>
#include <string_view>

#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

namespace MonitoredApplicationExit {

enum class Result { requested, identityChanged, unavailable, rejected };

// In order:
//  1. the identity is no longer current: identityChanged;
//  2. pid below 2, this process, or a process the session depends on (display server, session
//     and window manager, desktop shell, D-Bus, the systemd user instance): unavailable;
//  3. not a running application of this user: unavailable;
//  4. not a regular application (a menu-bar agent, a background-only bundle, a desktop entry
//     hidden from menus): unavailable;
//  5. the application has no identifier: unavailable;
//  6. the identity has no bundleID or another one: unavailable;
//  7. the identifier is the system's or the product's own ("com.apple.", "com.corvane.",
//     "zir.oruziru.rod" and "zir.oruziru.rod.*"): unavailable;
//  8. the application's bundle path (links resolved) differs from appPath, or the application
//     has none while appPath is set: unavailable;
//  9. the application's executable (links resolved) differs from the identity's: unavailable;
// 10. the identity is asked once more; no longer current: identityChanged;
// 11. SIGTERM through the pidfd: requested when sent, identityChanged when the process has
//     just ended, rejected when the system refused.
[[nodiscard]] Result request(const MonitoredProcessIdentity& identity,
                             const ProcessInspector& inspector);

// The identifiers that are never quit from the monitor: the system's and the product's own.
[[nodiscard]] bool isProtectedBundleIdentifier(std::string_view bundleIdentifier);

}  // namespace MonitoredApplicationExit

template <>
struct RawValues<MonitoredApplicationExit::Result> {
  static constexpr std::array<std::string_view, 4> values = {"requested", "identityChanged",
                                                             "unavailable", "rejected"};
};

}  // namespace corvane

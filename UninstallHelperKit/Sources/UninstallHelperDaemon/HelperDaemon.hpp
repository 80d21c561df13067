// The helper daemon's start and run: it must run as root, finds the polkit action as installed,
// takes its listening socket and serves until idle. A start failure is one line on standard
// error, the failure's code (else "uninstall_helper_start_failed"), and the status 1; the idle
// exit is the status 0.
#pragma once

#include <functional>

#include <PlatformKit/Expected.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperDaemon/DaemonConfiguration.hpp>
#include <UninstallHelperIPC/UninstallHelperFailure.hpp>

namespace corvane::HelperDaemon {

using SocketSource = std::function<Expected<UniqueFd, UninstallHelperFailure>()>;

// Runs the daemon with `configuration` on the socket `takeSocket` gives; answers the process's
// exit status.
[[nodiscard]] int run(DaemonConfiguration configuration, const SocketSource& takeSocket);

}  // namespace corvane::HelperDaemon

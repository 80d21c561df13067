// The listening socket systemd hands the helper when a client connects (socket activation:
// LISTEN_PID names this process, LISTEN_FDS counts the descriptors from 3 on). The helper takes
// exactly one, and it must be a listening Unix stream socket; anything else is a unit that does
// not belong to it, and the start fails.
#pragma once

#include <optional>
#include <string_view>

#include <sys/types.h>

#include <PlatformKit/Expected.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperIPC/UninstallHelperFailure.hpp>

namespace corvane::SocketActivation {

inline constexpr int firstPassedDescriptor = 3;

// The one socket described by the values of LISTEN_PID and LISTEN_FDS (nothing when unset) for
// the process `self`, the descriptors starting at `firstDescriptor`; the descriptor is kept from
// later programs. "uninstall_helper_start_failed" unless the values name `self` and one descriptor
// that is a listening Unix stream socket.
[[nodiscard]] Expected<UniqueFd, UninstallHelperFailure> takeListeningSocket(
    std::optional<std::string_view> listenPid, std::optional<std::string_view> listenFds,
    pid_t self, int firstDescriptor = firstPassedDescriptor);

// The same from this process's environment, whose two variables are removed so that no child
// believes it was activated.
[[nodiscard]] Expected<UniqueFd, UninstallHelperFailure> takeFromEnvironment();

}  // namespace corvane::SocketActivation

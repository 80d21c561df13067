// The polkit commands of the helper and of the application run through PlatformKit's process
// runner: its own process group, a time-out, the whole group stopped on a time-out or a
// cancellation, and a death by signal told apart from an exit status.
#pragma once

#include <UninstallHelperIPC/UninstallHelperAuthorization.hpp>

namespace corvane {

[[nodiscard]] UninstallHelperAuthorization::CommandRunner processCommandRunner();

}  // namespace corvane

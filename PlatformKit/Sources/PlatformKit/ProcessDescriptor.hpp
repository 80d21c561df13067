// A running process held by a pidfd: a signal sent through it reaches that process and never a
// later one that reuses its pid, and its end can be read from it at any time.
#pragma once

#include <sys/types.h>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane::ProcessDescriptor {

// The pidfd of `pid`; invalid when the pid is below 1, the process is gone or the system refuses.
[[nodiscard]] UniqueFd open(pid_t pid);

// Sends `signalNumber` through `process`: 0 when sent, else the errno (ESRCH: it has ended).
[[nodiscard]] int signal(const UniqueFd& process, int signalNumber);

// The held process has ended (an invalid descriptor counts as ended).
[[nodiscard]] bool hasEnded(const UniqueFd& process);

}  // namespace corvane::ProcessDescriptor

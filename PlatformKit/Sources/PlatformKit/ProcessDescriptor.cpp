#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <PlatformKit/ProcessDescriptor.hpp>

namespace corvane::ProcessDescriptor {

// glibc 2.36 declares pidfd_open without C linkage for C++, so the system calls are made
// directly.
UniqueFd open(pid_t pid) {
  if (pid < 1) {
    return UniqueFd();
  }
  return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

int signal(const UniqueFd& process, int signalNumber) {
  if (!process) {
    return EBADF;
  }
  return ::syscall(SYS_pidfd_send_signal, process.get(), signalNumber, nullptr, 0) == 0 ? 0 : errno;
}

bool hasEnded(const UniqueFd& process) {
  if (!process) {
    return true;
  }
  // A pidfd turns readable when its process ends.
  pollfd entry{process.get(), POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace corvane::ProcessDescriptor

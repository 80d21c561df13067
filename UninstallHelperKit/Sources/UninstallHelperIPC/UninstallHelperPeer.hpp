// The process at the other end of an accepted connection, as the kernel vouches for it: its
// process id and user from SO_PEERCRED, and its start time, which together with the id names
// the process for polkit even if the id is reused later.
#pragma once

#include <cstdint>
#include <string_view>

#include <PlatformKit/Expected.hpp>
#include <UninstallHelperIPC/UninstallHelperFailure.hpp>

namespace corvane {

struct UninstallHelperPeer {
  std::int32_t pid = 0;
  std::uint32_t uid = 0;
  std::uint64_t startTime = 0;  // clock ticks after boot, field 22 of /proc/<pid>/stat

  // The peer of the connected stream socket `socket` when it runs the program `clientExecutable`
  // (the same device and inode as /proc/<pid>/exe under `procRoot`) and its start time reads the
  // same before and after that check, so the id was not reused in between. Another program is
  // "uninstall_helper_signature_invalid"; no credentials or an unreadable process,
  // "uninstall_helper_caller_invalid".
  [[nodiscard]] static Expected<UninstallHelperPeer, UninstallHelperFailure> verify(
      int socket, std::string_view clientExecutable, std::string_view procRoot = "/proc");

  friend bool operator==(const UninstallHelperPeer&, const UninstallHelperPeer&) = default;
};

}  // namespace corvane

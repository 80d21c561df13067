// The running processes as /proc shows them: each one's id, owner and executable. Used by the
// cleanup process snapshot in place of a process listing with executable paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace corvane::Detail::ProcessTable {

struct Entry {
  pid_t pid = 0;
  // The owner of the process's /proc entry, which is the user it runs as.
  uid_t owner = 0;
  // The program it runs, as the kernel names it (a program replaced since it started keeps its
  // path); nothing for kernel threads, processes that ended meanwhile and entries this user may
  // not read.
  std::optional<std::string> executablePath;
};

// Every numeric entry of `procRoot`, in the order the folder lists them. Entries that vanish
// while being read are left out. Nothing when the folder cannot be opened or read to its end.
[[nodiscard]] std::optional<std::vector<Entry>> entries(std::string_view procRoot);

}  // namespace corvane::Detail::ProcessTable

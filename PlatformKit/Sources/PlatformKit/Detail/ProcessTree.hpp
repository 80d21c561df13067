// The parent-child relation of running processes, read from a /proc tree, for stopping the
// descendants of a command that could not be put into a process group of its own. The /proc root
// is a parameter so tests can feed fixture trees.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace corvane::Detail::ProcessTree {

// Every process below `pid` in the tree under `procRoot`, each process's descendants before the
// process itself and siblings in ascending id order, so the deepest processes come first. Entries
// that cannot be read are skipped; `pid` itself is never listed.
[[nodiscard]] std::vector<pid_t> descendants(pid_t pid, const std::string& procRoot = "/proc");

// Sends `signal` to every descendant of `pid`, in the order of `descendants`; `pid` itself is
// not signalled. Processes that have gone meanwhile are skipped silently.
void signalDescendants(pid_t pid, int signal, const std::string& procRoot = "/proc");

}  // namespace corvane::Detail::ProcessTree

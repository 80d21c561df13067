// A running browser's other sign of life: the lock link it keeps while it has a profile open
// ("SingletonLock" in a Chromium-family data folder, "lock" in a Firefox profile), whose target
// names the host and the process ("host-12345", "127.0.1.1:+12345"). A browser the process
// listing misses (a sandboxed one, another channel) is still caught by it, and a link left behind
// by a crash is told apart by its process being gone or being plainly something else. A browser
// in a sandbox with a PID namespace of its own (Flatpak's) writes the number the sandbox gives
// it, which on this machine may be any process, often a kernel thread: it is looked for among the
// processes of other namespaces as well.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <CleanupKit/Guards/BrowserProcessRecognition.hpp>
#include <CleanupKit/Junk/BrowserBrand.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane::BrowserProfileLocks {

// Where `brand` keeps its lock links for the user of `folders`: "SingletonLock" in each of its
// Chromium-family data folders, "lock" in each Firefox profile folder that profiles.ini names.
[[nodiscard]] std::vector<std::string> lockLinks(BrowserBrand brand, const UserFolders& folders);

// The process a lock link's target names: the digits after its last "-" or "+"; nothing when
// there are none.
[[nodiscard]] std::optional<pid_t> lockOwner(std::string_view target);

// Whether the process `pid` under `procRoot` may be a browser of `brand`: false only when it is
// gone, is a kernel thread, or runs a program that can be read and is none of the brand's
// (BrowserProcessRecognition); another user's process, whose program cannot be read, may be.
[[nodiscard]] bool mayBeBrowser(BrowserBrand brand, std::string_view procRoot, pid_t pid);

// This user's processes in another PID namespace than this process's, with the number their
// innermost namespace gives them ("NSpid:" of their status): where a sandboxed browser that wrote
// a lock is found.
class SandboxedProcesses {
 public:
  // Read from `procRoot`; nothing when the process table cannot be listed. Where the namespace
  // links cannot be compared, every process of the user's is judged by its status.
  [[nodiscard]] static std::optional<SandboxedProcesses> read(std::string_view procRoot);

  // The processes, by their number under `procRoot`, that their sandbox numbers `number`.
  [[nodiscard]] std::vector<pid_t> numbered(pid_t number) const;

 private:
  // The innermost number and the number under the /proc root, sorted.
  std::vector<std::pair<pid_t, pid_t>> numbers_;
};

// The sandboxed processes, read when first asked for (nothing: the table could not be listed).
using SandboxedProcessesSource = std::function<const std::optional<SandboxedProcesses>&()>;

// `inUse` when one of the brand's lock links exists and the process it names may be the browser:
// the process of that number under `procRoot`, or one of `sandboxes` that its sandbox gives that
// number; also when the link names no process that can be told, or the sandboxes cannot be told.
// Else `idle` (no link, or only links left by processes gone). The sandboxes are asked for only
// when a link's own process is no browser. The host a link names is not compared: Debian writes
// the same "127.0.1.1" on every machine and a sandbox shares its host's name, so a process id from
// another machine that sharing a home could bring is taken as one of this machine's.
[[nodiscard]] BrowserCleanupActivity activity(BrowserBrand brand, const UserFolders& folders,
                                              std::string_view procRoot,
                                              const SandboxedProcessesSource& sandboxes);
// The same, reading the sandboxes afresh from `procRoot`.
[[nodiscard]] BrowserCleanupActivity activity(BrowserBrand brand, const UserFolders& folders,
                                              std::string_view procRoot);

}  // namespace corvane::BrowserProfileLocks

/*
 * Judges from the lock links of a brand's profiles, and from the process table, whether the
 * browser is running. Each link's target yields a process number, which is first looked up
 * directly under the /proc root. Numbers that fit no browser there are collected and then matched
 * against the inner numbers of this user's sandboxed processes, a walk over the whole table that
 * is skipped when nothing was collected. Where a link or a process cannot be told, the answer
 * leans to in use.
 */
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <CleanupKit/Guards/BrowserProfileLocks.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/Junk/FirefoxProfiles.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::BrowserProfileLocks {
namespace {

// Limit in bytes (65536) given to each read of a process's "stat" or "status" file.
constexpr std::size_t largestProcessFile = 64 * 1024;

}  // namespace

// Builds the paths without checking that the links exist; `activity` skips those that do not.
std::vector<std::string> lockLinks(BrowserBrand brand, const UserFolders& folders) {
  std::vector<std::string> links;
  if (brand == BrowserBrand::firefox) {
    for (const FirefoxProfiles::Installation& installation :
         FirefoxProfiles::installations(folders)) {
      for (const FirefoxProfiles::Profile& profile :
           FirefoxProfiles::read(installation.profilesFolder)) {
        links.push_back(Path::appendingComponent(
            FirefoxProfiles::folderOf(profile, installation.profilesFolder), "lock"));
      }
    }
    return links;
  }
  for (const std::string& root : BrowserCleanupCatalog::chromiumDataRoots(brand, folders)) {
    links.push_back(Path::appendingComponent(root, "SingletonLock"));
  }
  return links;
}

std::optional<pid_t> lockOwner(std::string_view target) {
  // Taking the last separator lets host names contain dashes: "my-host-77" gives 77.
  const std::size_t separator = target.find_last_of("-+");
  if (separator == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> number =
      KernelText::unsignedNumber(target.substr(separator + 1));
  // Zero names no process, and the upper bound keeps the number within a signed 32-bit pid, so the
  // cast below cannot change it.
  if (!number || *number == 0 || *number > 0x3fffffff) {
    return std::nullopt;
  }
  return static_cast<pid_t>(*number);
}

bool mayBeBrowser(BrowserBrand brand, std::string_view procRoot, pid_t pid) {
  const std::string entry = Path::appendingComponent(procRoot, std::to_string(pid));
  if (!FileSystem::exists(entry)) {
    return false;
  }
  const Result<std::string> stat =
      FileSystem::readFile(Path::appendingComponent(entry, "stat"), largestProcessFile);
  // Must come before the executable is read: a kernel thread has no executable link, and would
  // otherwise pass below as a program that cannot be read. If "stat" itself cannot be read, the
  // executable decides.
  if (stat && ProcFs::parseIsKernelThread(*stat) == true) {
    return false;
  }
  const std::optional<std::string> program = ProcFs::executableLink(procRoot, pid);
  // With no identifier to go by, the executable path alone is compared with the brand's table.
  return !program || BrowserProcessRecognition::isBrowserProcess({std::nullopt, program}, brand);
}

std::optional<SandboxedProcesses> SandboxedProcesses::read(std::string_view procRoot) {
  const Result<std::vector<std::int32_t>> pids = ProcFs::processIdentifiers(procRoot);
  const UniqueFd root(
      ::open(std::string(procRoot).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_PATH));
  if (!pids || !root) {
    return std::nullopt;
  }
  // A sandbox runs as the user whose profile it writes. Its PID namespace is not ours; where the
  // namespaces cannot be compared, the status tells.
  const uid_t user = ::getuid();
  // Follows the "ns/pid" link and takes the inode number, which is equal for two processes in the
  // same PID namespace.
  const auto namespaceOf = [&root](const std::string& entry) -> std::optional<ino_t> {
    struct stat status {};
    if (::fstatat(root.get(), (entry + "/ns/pid").c_str(), &status, 0) != 0) {
      return std::nullopt;
    }
    return status.st_ino;
  };
  const std::optional<ino_t> ownNamespace = namespaceOf("self");
  SandboxedProcesses sandboxed;
  for (const std::int32_t pid : *pids) {
    const std::string entry = std::to_string(pid);
    struct stat status {};
    // A process that ended since the listing fails here and is passed over. One whose namespace
    // cannot be read compares unequal to ours, so it stays in and its status decides.
    if (::fstatat(root.get(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        status.st_uid != user || (ownNamespace && namespaceOf(entry) == ownNamespace)) {
      continue;
    }
    const Result<std::string> text = FileSystem::readFile(
        Path::appendingComponent(procRoot, entry + "/status"), largestProcessFile);
    const std::vector<std::int32_t> numbers =
        text ? ProcFs::parseNamespaceIdentifiers(*text) : std::vector<std::int32_t>{};
    // "NSpid:" runs from the outer namespace to the innermost, so "4321 7" is stored as (7, 4321).
    // A single number means no nested namespace.
    if (numbers.size() >= 2) {
      sandboxed.numbers_.emplace_back(numbers.back(), pid);
    }
  }
  // `numbered` searches by halving and relies on this order.
  std::sort(sandboxed.numbers_.begin(), sandboxed.numbers_.end());
  return sandboxed;
}

std::vector<pid_t> SandboxedProcesses::numbered(pid_t number) const {
  std::vector<pid_t> processes;
  // Pids start at 1, so (number, 0) sorts before every entry of that number. Several sandboxes may
  // use the same one: with (7, 4321) and (7, 5000), asking for 7 gives both.
  for (auto entry = std::lower_bound(numbers_.begin(), numbers_.end(), std::pair(number, 0));
       entry != numbers_.end() && entry->first == number; ++entry) {
    processes.push_back(entry->second);
  }
  return processes;
}

BrowserCleanupActivity activity(BrowserBrand brand, const UserFolders& folders,
                                std::string_view procRoot,
                                const SandboxedProcessesSource& sandboxes) {
  // Each number a stale-looking link names, looked for inside the sandboxes at the end.
  std::vector<pid_t> numbers;
  for (const std::string& link : lockLinks(brand, folders)) {
    const std::optional<std::string> target = FileSystem::destinationOfSymbolicLink(link);
    if (!target) {
      continue;
    }
    const std::optional<pid_t> owner = lockOwner(*target);
    if (!owner || mayBeBrowser(brand, procRoot, *owner)) {
      return BrowserCleanupActivity::inUse;
    }
    // The link looks stale, yet a sandboxed browser may have written its inner number. For
    // "host-7", where process 7 is a kernel thread, 7 is kept for the search below.
    numbers.push_back(*owner);
  }
  if (numbers.empty()) {
    return BrowserCleanupActivity::idle;
  }
  const std::optional<SandboxedProcesses>& sandboxed = sandboxes();
  if (!sandboxed) {
    return BrowserCleanupActivity::inUse;
  }
  for (const pid_t number : numbers) {
    for (const pid_t process : sandboxed->numbered(number)) {
      // The outer number is checked here, since only that one can be looked up under `procRoot`.
      if (mayBeBrowser(brand, procRoot, process)) {
        return BrowserCleanupActivity::inUse;
      }
    }
  }
  return BrowserCleanupActivity::idle;
}

BrowserCleanupActivity activity(BrowserBrand brand, const UserFolders& folders,
                                std::string_view procRoot) {
  // The outer optional tells whether the read was tried, the inner one whether it succeeded, so a
  // failed read is not repeated.
  std::optional<std::optional<SandboxedProcesses>> read;
  return activity(brand, folders, procRoot, [&]() -> const std::optional<SandboxedProcesses>& {
    if (!read) {
      read = SandboxedProcesses::read(procRoot);
    }
    return *read;
  });
}

}  // namespace corvane::BrowserProfileLocks

#include <algorithm>
#include <unistd.h>

#include <CleanupKit/Guards/BrowserProfileLocks.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/Junk/FirefoxProfiles.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ProcFs.hpp>

namespace corvane::BrowserProfileLocks {
namespace {

constexpr std::size_t largestProcessFile = 64 * 1024;

}  // namespace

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
  const std::size_t separator = target.find_last_of("-+");
  if (separator == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> number =
      KernelText::unsignedNumber(target.substr(separator + 1));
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
  if (stat && ProcFs::parseIsKernelThread(*stat) == true) {
    return false;
  }
  const std::optional<std::string> program = ProcFs::executableLink(procRoot, pid);
  return !program || BrowserProcessRecognition::isBrowserProcess({std::nullopt, program}, brand);
}

BrowserCleanupActivity activity(BrowserBrand brand, const UserFolders& folders,
                                std::string_view procRoot) {
  // Each number a stale-looking link names, looked for inside the sandboxes at the end.
  std::vector<pid_t> sandboxed;
  for (const std::string& link : lockLinks(brand, folders)) {
    const std::optional<std::string> target = FileSystem::destinationOfSymbolicLink(link);
    if (!target) {
      continue;
    }
    const std::optional<pid_t> owner = lockOwner(*target);
    if (!owner || mayBeBrowser(brand, procRoot, *owner)) {
      return BrowserCleanupActivity::inUse;
    }
    sandboxed.push_back(*owner);
  }
  if (sandboxed.empty()) {
    return BrowserCleanupActivity::idle;
  }
  const Result<std::vector<std::int32_t>> pids = ProcFs::processIdentifiers(procRoot);
  if (!pids) {
    return BrowserCleanupActivity::inUse;
  }
  // A sandbox runs as the user whose profile it writes. Its processes' PID namespace is not ours;
  // where the links cannot be compared, the status tells.
  const uid_t user = ::getuid();
  const std::optional<std::string> ownNamespace =
      FileSystem::destinationOfSymbolicLink(Path::appendingComponent(procRoot, "self/ns/pid"));
  for (const std::int32_t pid : *pids) {
    const std::string entry = Path::appendingComponent(procRoot, std::to_string(pid));
    if (ProcFs::owner(procRoot, pid) != user ||
        (ownNamespace && FileSystem::destinationOfSymbolicLink(
                             Path::appendingComponent(entry, "ns/pid")) == ownNamespace)) {
      continue;
    }
    const Result<std::string> status =
        FileSystem::readFile(Path::appendingComponent(entry, "status"), largestProcessFile);
    const std::vector<std::int32_t> numbers =
        status ? ProcFs::parseNamespaceIdentifiers(*status) : std::vector<std::int32_t>{};
    if (numbers.size() >= 2 &&
        std::find(sandboxed.begin(), sandboxed.end(), numbers.back()) != sandboxed.end() &&
        mayBeBrowser(brand, procRoot, pid)) {
      return BrowserCleanupActivity::inUse;
    }
  }
  return BrowserCleanupActivity::idle;
}

}  // namespace corvane::BrowserProfileLocks

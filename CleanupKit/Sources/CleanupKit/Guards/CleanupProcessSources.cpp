// The machine's sources of the cleanup process snapshot: /proc for the running programs and
// their executables, the process runner for the command-line listing.
#include <map>
#include <unistd.h>

#include <CleanupKit/Apps/AppBundle.hpp>
#include <CleanupKit/Guards/CleanupProcessSnapshot.hpp>
#include <CleanupKit/Guards/SandboxedAppActivity.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <PlatformKit/ProcessRunner.hpp>

namespace corvane {
namespace {

// The innermost "X.app" folder that `executablePath` lies in; nothing outside any bundle.
std::optional<std::string> enclosingBundle(std::string_view executablePath) {
  // The search begins at the parent, so an executable whose own name ends in ".app" is not taken
  // for a bundle. Going upwards makes the innermost folder win:
  // "/opt/A.app/Contents/B.app/bin/run" gives "/opt/A.app/Contents/B.app". The loop ends once one
  // character or less is left, as at "/".
  std::string folder = Path::deletingLastComponent(executablePath);
  while (folder.size() > 1) {
    if (folder.ends_with(".app")) {
      return folder;
    }
    folder = Path::deletingLastComponent(folder);
  }
  return std::nullopt;
}

// Looks up bundle identifiers for one pass over the processes, remembering them by bundle folder,
// so several processes of one bundle cost a single read of its information dictionary.
class BundleIdentifiers {
 public:
  std::optional<std::string> of(const std::string& executablePath) {
    const std::optional<std::string> bundle = enclosingBundle(executablePath);
    if (!bundle) {
      return std::nullopt;
    }
    const auto known = identifiers_.find(*bundle);
    if (known != identifiers_.end()) {
      return known->second;
    }
    std::optional<std::string> identifier;
    if (const auto info = AppBundle::infoDictionary(*bundle)) {
      if (const auto value = info->find("CFBundleIdentifier"); value != info->end()) {
        if (const std::string* text = value->second.string()) {
          identifier = *text;
        }
      }
    }
    // A bundle without a readable text identifier is remembered too, as nothing, so it is not read
    // again for its next process.
    return identifiers_.emplace(*bundle, identifier).first->second;
  }

 private:
  std::map<std::string, std::optional<std::string>> identifiers_;
};

std::vector<BrowserProcessIdentity> readRunningApplications(const std::string& procRoot) {
  const Result<std::vector<std::int32_t>> pids = ProcFs::processIdentifiers(procRoot);
  if (!pids) {
    // An unreadable process table looks like no applications here, since this source has no way to
    // say unknown. The snapshot then goes on to its line listing, which can.
    return {};
  }
  const uid_t user = ::getuid();
  BundleIdentifiers bundles;
  std::vector<BrowserProcessIdentity> applications;
  for (const std::int32_t pid : *pids) {
    if (ProcFs::owner(procRoot, pid) != user) {
      continue;
    }
    if (std::optional<std::string> executable = ProcFs::executableLink(procRoot, pid)) {
      applications.push_back(BrowserProcessIdentity{bundles.of(*executable), executable});
    }
  }
  return applications;
}

// Unlike the running applications, this takes processes of every user whose link can be read.
// Nothing means the table could not be listed; an empty list is left to `executableLines`, which
// counts it as unusable.
std::optional<std::vector<std::string>> readExecutablePaths(const std::string& procRoot) {
  const Result<std::vector<std::int32_t>> pids = ProcFs::processIdentifiers(procRoot);
  if (!pids) {
    return std::nullopt;
  }
  std::vector<std::string> paths;
  for (const std::int32_t pid : *pids) {
    if (std::optional<std::string> executable = ProcFs::executableLink(procRoot, pid)) {
      paths.push_back(std::move(*executable));
    }
  }
  return paths;
}

}  // namespace

CleanupProcessSnapshot::Sources CleanupProcessSnapshot::Sources::system(
    const CleanupProbeSettings& settings) {
  Sources sources;
  // Each source captures its own copy of what it needs, because `settings` may be the default
  // argument, which is gone once the caller's expression ends.
  sources.runningApplications = [procRoot = settings.procRoot] {
    return readRunningApplications(procRoot);
  };
  sources.runPS = [cancellation = settings.cancellation, timeout = settings.processListingTimeout](
                      const std::vector<std::string>& command) -> std::optional<ProcessRunResult> {
    ProcessRunner::Outcome outcome =
        ProcessRunner::runSync(command, std::nullopt, std::nullopt, timeout,
                               ProcessOutputLimits(CleanupProbeSettings::outputBytes,
                                                   CleanupProbeSettings::errorOutputBytes),
                               cancellationPoll(cancellation));
    // Only a runner error becomes nothing. Any other result goes back whole, and `isUsable` judges
    // its flags, exit code and output.
    if (!outcome) {
      return std::nullopt;
    }
    return std::move(outcome).value();
  };
  sources.executablePaths = [procRoot = settings.procRoot] {
    return readExecutablePaths(procRoot);
  };
  sources.sandboxedApplications = [procRoot = settings.procRoot] {
    return SandboxedAppActivity::running(procRoot);
  };
  sources.psPath = settings.psPath;
  return sources;
}

}  // namespace corvane

#include <algorithm>

#include <CleanupKit/Guards/LiveOccupancy.hpp>
#include <CleanupKit/Guards/ProcessHoldings.hpp>
#include <CleanupKit/Guards/SandboxedAppActivity.hpp>
#include <CleanupKit/Guards/TemporaryEntryGuard.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::LiveOccupancy {

Check live(PlatformContext context, std::string procRoot) {
  return [context = std::move(context),
          procRoot = std::move(procRoot)](const std::string& path) -> std::optional<std::string> {
    if (const std::optional<SandboxedApp> app =
            SandboxedAppFolders::owner(path, context.homeDirectory)) {
      const std::optional<std::set<SandboxedApp>> running = SandboxedAppActivity::running(procRoot);
      if (!running) {
        return std::string(applicationUnknown);
      }
      return running->contains(*app) ? std::optional(std::string(applicationRunning))
                                     : std::nullopt;
    }
    // The entry itself, not what it may link to.
    const std::string resolved = Path::appendingComponent(
        PathGate::normalize(Path::deletingLastComponent(path)), Path::lastComponent(path));
    const std::vector<std::string> folders = TemporaryEntryGuard::folders(context);
    if (std::none_of(folders.begin(), folders.end(), [&](const std::string& folder) {
          return Path::isStrictlyUnder(resolved, PathGate::normalize(folder));
        })) {
      return std::nullopt;
    }
    const std::optional<ProcessHoldings> holdings = ProcessHoldings::read(procRoot, {resolved});
    if (!holdings) {
      return std::string(temporaryEntryUnknown);
    }
    if (holdings->holdsAnythingIn(resolved)) {
      return std::string(temporaryEntryHeld);
    }
    return std::nullopt;
  };
}

}  // namespace corvane::LiveOccupancy

/*
 * Checks proposed actions against the running applications and the disk and rewrites what does not
 * hold up. A quit is judged by its pid, an uninstall or software action by its path, name and
 * bundle identifier; the other kinds pass through unchanged. The running applications and the own
 * pid come in through a context that the caller may supply, so nothing is kept here between calls.
 */
#include "Services/AI/TovikActionGuard.hpp"

#include <limits>
#include <unistd.h>

#include <MonitorKit/Processes/MonitoredApplicationExit.hpp>
#include <MonitorKit/Processes/SessionCriticalProcesses.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/RunningApplication.hpp>
#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::TovikActionGuard {
namespace {

using Kind = TovikAction::Kind;

bool isBlank(const std::optional<std::string>& text) {
  return !text || Text::trimmingWhitespaceAndNewlines(*text).empty();
}

bool isUsableAppPath(const std::string& path,
                     const std::optional<std::set<std::string>>& knownAppPaths) {
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(path);
  // A desktop application's path (an AppImage, a package's entry) counts once the inventory
  // lists it.
  const bool listed = knownAppPaths && knownAppPaths->contains(trimmed);
  // With a list, the path must be in it and exist on disk, whatever its ending. Without one, an
  // existing path that ends in ".app" is enough.
  return !trimmed.empty() && (trimmed.ends_with(".app") || listed) && FileSystem::exists(trimmed) &&
         (!knownAppPaths || listed);
}

}  // namespace

QuitContext QuitContext::machine() {
  return {RunningApplications::shared().get(), ::getpid()};
}

bool isSafeToQuit(std::int64_t pid, const QuitContext& context) {
  // The range is tested before the cast to 32 bits: 4294968296 would otherwise narrow to 1000 and
  // be judged as another process. Without an application list nothing may be quit.
  if (pid < 2 || pid > std::numeric_limits<std::int32_t>::max() ||
      context.applications == nullptr) {
    return false;
  }
  const std::optional<RunningApplication> application =
      context.applications->application(static_cast<std::int32_t>(pid));
  if (!application || pid == context.ownPID) {
    return false;
  }
  // As the monitor's own quit does, a program the desktop session depends on never counts as an
  // application that may be quit.
  if (application->activationPolicy == RunningApplication::ActivationPolicy::prohibited ||
      (application->executablePath &&
       SessionCriticalProcesses::contains(*application->executablePath))) {
    return false;
  }
  return !MonitoredApplicationExit::isProtectedBundleIdentifier(
      Text::lowercased(application->bundleIdentifier.value_or("")));
}

TovikAction sanitize(TovikAction action, const std::optional<std::set<std::string>>& knownAppPaths,
                     const QuitContext& context) {
  switch (action.kind) {
    case Kind::quitProcess:
      if (!action.processPID || isSafeToQuit(*action.processPID, context)) {
        return action;
      }
      action.kind = Kind::openMonitor;
      // The pid goes together with the quit, so the button that opens the monitor carries none. A
      // title that is already there is kept.
      action.processPID.reset();
      action.detail = L10n::string("act.quit_held_back");
      if (action.title.empty()) {
        action.title = L10n::string("act.open_monitor");
      }
      return action;
    case Kind::uninstall:
    case Kind::openSoftware:
      if (action.appPath && !isUsableAppPath(*action.appPath, knownAppPaths)) {
        action.appPath.reset();
      }
      // Blank becomes missing, so the test below counts only usable references. An uninstall with
      // a vanished path, a name of two spaces and no bundle identifier turns into `openSoftware`.
      if (isBlank(action.appName)) {
        action.appName.reset();
      }
      if (isBlank(action.bundleID)) {
        action.bundleID.reset();
      }
      if (action.kind == Kind::uninstall && !action.appPath && !action.appName &&
          !action.bundleID) {
        action.kind = Kind::openSoftware;
        if (action.title.empty()) {
          action.title = L10n::string("act.open_software");
        }
      }
      return action;
    case Kind::cleanup:
    case Kind::openMonitor:
    case Kind::openDiagnostic:
    case Kind::openSettings:
    case Kind::none:
      return action;
  }
  return action;
}

std::vector<TovikAction> sanitizeAll(std::vector<TovikAction> actions,
                                     const std::optional<std::set<std::string>>& knownAppPaths,
                                     const QuitContext& context) {
  // The whole list is judged against the one context passed in.
  for (TovikAction& action : actions) {
    action = sanitize(std::move(action), knownAppPaths, context);
  }
  return actions;
}

}  // namespace corvane::TovikActionGuard

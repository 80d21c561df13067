// The navigator's part in the assistant's actions: a proposed action becomes a page change, an
// uninstall request for the software page, or a quit the user confirms first.
#include <limits>

#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <PlatformKit/RunningApplication.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/Navigation/AppNavigator.hpp"

namespace corvane {

using Kind = TovikAction::Kind;

// `confirm` stays empty, which makes confirmQuit() return before it looks at any process. The
// other functions do their work when called, so each check gets a context made at that moment, not
// one kept from construction.
AppNavigator::QuitSupport AppNavigator::QuitSupport::machine() {
  QuitSupport support;
  support.guardContext = [] { return TovikActionGuard::QuitContext::machine(); };
  support.readIdentity = [](std::int32_t pid) {
    return MonitoredProcessIdentity::read(pid, ProcessInspector::shared());
  };
  support.requestExit = [](const MonitoredProcessIdentity& identity) {
    return MonitoredApplicationExit::request(identity, ProcessInspector::shared());
  };
  return support;
}

// Writes all three fields, so a part the action lacks is emptied and cannot stay behind from an
// earlier request.
void AppNavigator::setPendingUninstall(const TovikAction& action) {
  assign(pendingUninstallPath_, action.appPath, Property::pendingUninstallPath);
  assign(pendingUninstallBundleID_, action.bundleID, Property::pendingUninstallBundleID);
  assign(pendingUninstallName_, action.appName, Property::pendingUninstallName);
}

void AppNavigator::handle(const TovikAction& proposed) {
  // From here on only the guard's result is used, never `proposed`. Kinds that leave the switch by
  // `break` reach the closing of the chat panel; those that return leave it open.
  const TovikAction action = TovikActionGuard::sanitize(
      proposed, std::nullopt,
      quitSupport_.guardContext ? quitSupport_.guardContext() : TovikActionGuard::QuitContext{});
  switch (action.kind) {
    case Kind::cleanup:
      setCleanupFocusCategory(std::nullopt);
      // Also withdraws an older request when a preview is ready. Set before the route, so the
      // request is in place when the page change is announced.
      setShouldStartCleanupScan(!previewReady());
      setRoute(AppRoute::cleanup);
      break;
    // A selection still waiting from focusSoftware() is taken and dropped, so the software page
    // does not find it beside the uninstall request.
    case Kind::uninstall:
      (void)consumeSoftwareFocus();
      setPendingUninstall(action);
      setRoute(AppRoute::software);
      break;
    case Kind::openSoftware:
      (void)consumeSoftwareFocus();
      // An action that names no application must not reach setPendingUninstall(), which would
      // empty a request already pending.
      if (action.appPath || action.bundleID || action.appName) {
        setPendingUninstall(action);
      }
      setRoute(AppRoute::software);
      break;
    case Kind::openMonitor:
      setMonitorFocusPID(std::nullopt);
      setMonitorFocusName(std::nullopt);
      setRoute(AppRoute::monitor);
      setMonitorTab(MonitorTab::dashboard);
      break;
    case Kind::openDiagnostic:
      setRoute(AppRoute::diagnostic);
      break;
    case Kind::openSettings:
      setRoute(AppRoute::settings);
      break;
    case Kind::quitProcess:
      confirmQuit(action);
      return;
    case Kind::none:
      return;
  }
  setAssistantPanelOpen(false);
}

void AppNavigator::confirmQuit(const TovikAction& action) {
  const QuitSupport& support = quitSupport_;
  if (!action.processPID || !support.confirm || !support.guardContext || !support.readIdentity ||
      !support.requestExit) {
    return;
  }
  const std::int64_t pid = *action.processPID;
  const TovikActionGuard::QuitContext context = support.guardContext();
  // The range check must come before the casts below: 4294967708 is 2^32 + 412 and would turn into
  // process 412.
  if (!TovikActionGuard::isSafeToQuit(pid, context) ||
      pid > std::numeric_limits<std::int32_t>::max()) {
    return;
  }
  const std::optional<RunningApplication> application =
      context.applications->application(static_cast<std::int32_t>(pid));
  if (!application) {
    return;
  }
  // Read before the question is shown, so that requestExit() compares against the process the user
  // was asked about, even if it ends and its number is reused while the prompt is open.
  std::optional<MonitoredProcessIdentity> identity =
      support.readIdentity(static_cast<std::int32_t>(pid));
  if (!identity) {
    return;
  }
  // An application without a name appears as, say, "PID 412", both in the question and in a later
  // notice.
  const std::string name = application->localizedName.empty() ? "PID " + std::to_string(pid)
                                                              : application->localizedName;
  QuitPrompt prompt{L10n::format("process.quit_title", {name}), L10n::string("process.quit_body"),
                    L10n::string("process.quit_action"), L10n::string("common.cancel")};
  // The answer may come after this function has returned, so identity and name are held by value
  // and the support is read again from the member. The navigator must outlive the open prompt.
  support.confirm(std::move(prompt), [this, identity = std::move(*identity), name](bool confirmed) {
    if (!confirmed) {
      return;
    }
    // The monitor's quit refuses more than the guard (an accessory application, a process that
    // changed meanwhile); a confirmed quit that did nothing must not look like one that worked.
    if (quitSupport_.requestExit(identity) != MonitoredApplicationExit::Result::requested) {
      assistantNotice_.emit(L10n::format("chat.quit_not_done", {name}));
    }
  });
}

}  // namespace corvane

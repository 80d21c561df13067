// The health page on the application's services: the shared scan service and monitor, the stored
// assistant settings, the navigator's pages and quit support, and the clipboard.
#include <QClipboard>
#include <QGuiApplication>

#include <MonitorKit/Service/MonitorService.hpp>

#include "Foundation/Identity/LocalIdentity.hpp"
#include "Foundation/Launch/LaunchPhase.hpp"
#include "Services/AI/AISettingsStore.hpp"
#include "Views/Diagnostic/DiagnosticPageModel.hpp"

namespace corvane {

// The callbacks hold references to the shared monitor and navigator, which therefore have to
// outlive the returned value. The user name is read once here, whereas the snapshot, the settings
// and the quit support are fetched anew at each call.
DiagnosticPageModel::Services DiagnosticPageModel::Services::application() {
  MonitorService& monitor = MonitorService::shared();
  AppNavigator& navigator = AppNavigator::shared();
  Callbacks callbacks{
      .openMonitor =
          [&navigator](const DiagnosticFinding& finding) { navigator.openMonitor(finding); },
      .openCleanup =
          [&navigator](const DiagnosticFinding& finding) { navigator.openCleanup(finding); },
      .openSoftware =
          [&navigator](const DiagnosticFinding& finding) {
            // Passes just the three identifying fields, unlike the two callbacks above, which hand
            // over the whole finding.
            navigator.focusSoftware(finding.appPath, finding.appBundleID, finding.processName);
          },
      .openAssistant = [&navigator] { navigator.setAssistantPanelOpen(true); },
      .copy =
          [](const std::string& text) {
            // Needs a running QGuiApplication. The string is read as UTF-8.
            QGuiApplication::clipboard()->setText(QString::fromStdString(text));
          },
  };
  // Designated initializers must follow the declaration order of the struct's members, so a member
  // moved there has to move here too.
  return Services{
      .scan = DiagnosticScanService::shared(),
      .snapshot = [&monitor] { return monitor.snapshot(); },
      .snapshotChanged = &monitor.snapshotChanged,
      .environment = {},
      .loadSettings = [] { return AISettingsStore::shared().load(); },
      .userName = LocalIdentity::shared().shortName(),
      .quitSupport = [&navigator] { return navigator.quitSupport(); },
      .mainQueue = MainQueue::shared(),
      .callbacks = std::move(callbacks),
      .afterLaunch =
          [](std::function<void()> work) {
            // The work is moved on, not run here, so what it captures must still be valid when the
            // launch phase calls it.
            LaunchPhase::shared().afterFirstFrame(std::move(work));
          },
  };
}

}  // namespace corvane

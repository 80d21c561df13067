// The application's launch and quit work that belongs to no window: the launch sequence, the
// deferred quit that lets the monitor history write its last record, the stop of the local model
// runtime at termination, and the answer to a second launch (bringing the main window back). It
// also tells whether the process is a test host, which shows an empty window and skips every
// start-up side effect.
//
// Main thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>

#include "App/ShellMonitorLink.hpp"
#include "Foundation/Identity/LaunchArguments.hpp"

namespace corvane {

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // The environment variable whose presence marks a test host.
  static constexpr const char* testHostVariable = "XCTestConfigurationFilePath";
  // The argument that starts the application without the helper registration check and without
  // update activity.
  static constexpr const char* exportAppIconArgument = appIconExportArgument;
  // How long a quit asked for by the session (logout, shutdown, a termination signal) waits for
  // the history before the process ends anyway: the session kills it soon after.
  static constexpr std::chrono::milliseconds sessionQuitLimit{5000};

  // The work of services that join the shell later; an empty hook is skipped.
  struct Hooks {
    // Brings the privileged helper's registration up to date; started, never awaited.
    std::function<void()> synchronizeHelperRegistration;
    // At termination, in this order.
    std::function<void()> cancelModelDownload;
    std::function<void()> shutDownModelRuntime;
    // Brings the main window forward, reopening it when closed, with the activation token of the
    // launch that asked for it (empty when none).
    std::function<void(const QByteArray& activationToken)> openMainWindow;
  };

  // `monitor` must outlive the delegate. `runningTests`: the process is a test host.
  // `sessionLimit`: how long a session's quit waits.
  AppDelegate(ShellMonitorLink& monitor, Hooks hooks, bool runningTests,
              std::chrono::milliseconds sessionLimit = sessionQuitLimit, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AppDelegate)

  // True exactly when the environment holds `testHostVariable`, whatever its value.
  [[nodiscard]] static bool isRunningTests();

  // The launch sequence; `arguments` is the full list, program path included.
  void didFinishLaunching(const QStringList& arguments);
  // A quit asked for by the user: the process ends once the history has written its last record,
  // however long that takes. A test host ends at once. A second request while one waits joins it.
  void requestQuit();
  // A quit asked for by the session: as `requestQuit`, but ending after the session limit at the
  // latest.
  void requestSessionQuit();
  // Called as the process ends: stops the local model runtime (not for a test host).
  void willTerminate();
  // A second launch asked for the main window: brings it back, with the launch's activation token
  // (not for a test host). Always false, so nothing else reopens anything.
  bool shouldHandleReopen(const QByteArray& activationToken = {});

  [[nodiscard]] bool isQuitPending() const { return quitPending_; }

 Q_SIGNALS:
  // The final answer to a quit: end the event loop now. Emitted once.
  void terminateNow();

 private:
  void terminate();

  ShellMonitorLink& monitor_;
  Hooks hooks_;
  bool runningTests_;
  bool quitPending_ = false;
  bool terminated_ = false;
  std::chrono::milliseconds sessionLimit_;
  QTimer sessionTimer_;
};

}  // namespace corvane

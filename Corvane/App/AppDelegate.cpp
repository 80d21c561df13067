/*
 * Carries a quit from its request to a single terminateNow signal. User and session requests both
 * wait for the monitor's finishRecording; a session request also starts a timer, and whichever
 * ends first reaches terminate. A test host skips the launch hook, the wait and the termination
 * hooks.
 */
#include "App/AppDelegate.hpp"

#include <QPointer>
#include <cstdlib>

namespace corvane {

AppDelegate::AppDelegate(ShellMonitorLink& monitor, Hooks hooks, bool runningTests,
                         std::chrono::milliseconds sessionLimit, QObject* parent)
    : QObject(parent),
      monitor_(monitor),
      hooks_(std::move(hooks)),
      runningTests_(runningTests),
      sessionLimit_(sessionLimit) {
  sessionTimer_.setSingleShot(true);
  connect(&sessionTimer_, &QTimer::timeout, this, &AppDelegate::terminate);
}

bool AppDelegate::isRunningTests() {
  return std::getenv(testHostVariable) != nullptr;
}

void AppDelegate::didFinishLaunching(const QStringList& arguments) {
  // Window tabbing does not exist here, and the stored appearance is applied by the theme as it
  // is created, before any window shows.
  if (runningTests_ || arguments.contains(QString::fromLatin1(exportAppIconArgument))) {
    return;
  }
  if (hooks_.synchronizeHelperRegistration) {
    // Queued, so the hook runs from the event loop after this method has returned.
    QMetaObject::invokeMethod(this, hooks_.synchronizeHelperRegistration, Qt::QueuedConnection);
  }
}

void AppDelegate::requestQuit() {
  if (runningTests_) {
    terminate();
    return;
  }
  if (quitPending_) {
    return;
  }
  quitPending_ = true;
  // The guarded pointer turns null if the delegate is destroyed before the callback runs.
  monitor_.finishRecording([self = QPointer<AppDelegate>(this)] {
    if (self) {
      self->terminate();
    }
  });
}

void AppDelegate::requestSessionQuit() {
  // A repeated request keeps the first deadline: with 5000 ms, requests at 0 and 3000 ms still end
  // by 5000. Starting before requestQuit lets an immediate terminate stop the timer.
  if (!terminated_ && !sessionTimer_.isActive()) {
    sessionTimer_.start(sessionLimit_);
  }
  requestQuit();
}

void AppDelegate::willTerminate() {
  if (runningTests_) {
    return;
  }
  if (hooks_.cancelModelDownload) {
    hooks_.cancelModelDownload();
  }
  if (hooks_.shutDownModelRuntime) {
    hooks_.shutDownModelRuntime();
  }
}

bool AppDelegate::shouldHandleReopen(const QByteArray& activationToken) {
  if (!runningTests_ && hooks_.openMainWindow) {
    hooks_.openMainWindow(activationToken);
  }
  return false;
}

void AppDelegate::terminate() {
  if (terminated_) {
    return;
  }
  // Set before the signal, so a slot leading back here cannot emit it twice.
  terminated_ = true;
  sessionTimer_.stop();
  Q_EMIT terminateNow();
}

}  // namespace corvane

// The system's sleep and wake as the monitor sees them: logind's PrepareForSleep on the system
// bus is posted as the history recorder's will-sleep notification before sleep and its did-wake
// notification after it. While awake the watcher holds a delay inhibitor, so
// the system waits with sleeping until the history recorder, which saves when it hears of the
// coming sleep, has had its time; the inhibitor is taken again after waking.
//
// Main thread only. Without logind (no system bus, no login manager) nothing is posted.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QTimer>
#include <chrono>

#include <PlatformKit/NotificationCenter.hpp>

namespace corvane {

class SleepWatcher : public QObject {
  Q_OBJECT

 public:
  // How long the inhibitor is kept after the sleep was announced: the recorder's save runs on its
  // own queue and reports to no one, and logind waits at most a few seconds anyway.
  static constexpr std::chrono::milliseconds saveAllowance{2000};

  // Watches logind on `bus`; `notifications` must outlive the watcher.
  SleepWatcher(QDBusConnection bus, NotificationCenter& notifications,
               std::chrono::milliseconds allowance = saveAllowance, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SleepWatcher)

  // Whether the PrepareForSleep signal is watched.
  [[nodiscard]] bool isWatching() const { return watching_; }
  // Whether a delay inhibitor is held now.
  [[nodiscard]] bool holdsInhibitor() const { return inhibitor_.isValid(); }

 Q_SIGNALS:
  // The inhibitor was released before a sleep.
  void inhibitorReleased();

 private Q_SLOTS:
  void prepareForSleep(bool sleeping);

 private:
  void takeInhibitor();
  void releaseInhibitor();

  QDBusConnection bus_;
  NotificationCenter& notifications_;
  QDBusUnixFileDescriptor inhibitor_;
  QTimer releaseTimer_;
  bool watching_ = false;
};

}  // namespace corvane

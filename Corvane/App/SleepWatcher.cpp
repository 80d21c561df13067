/*
 * Follows logind through a cycle: the constructor subscribes and asks for a delay lock, a sleep
 * announcement posts the notification and starts the release timer, and waking stops the timer and
 * asks for a lock again. The running timer doubles as the mark that a sleep is imminent.
 */
#include "App/SleepWatcher.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <MonitorKit/History/MonitorHistoryRecorder.hpp>

namespace corvane {
namespace {

const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

}  // namespace

SleepWatcher::SleepWatcher(QDBusConnection bus, NotificationCenter& notifications,
                           std::chrono::milliseconds allowance, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), notifications_(notifications) {
  releaseTimer_.setSingleShot(true);
  releaseTimer_.setInterval(allowance);
  connect(&releaseTimer_, &QTimer::timeout, this, &SleepWatcher::releaseInhibitor);
  if (!bus_.isConnected()) {
    return;
  }
  watching_ = bus_.connect(loginService, loginPath, managerInterface,
                           QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
  // The lock is asked for only once the signal is watched; otherwise nothing would start the timer
  // that releases it.
  if (watching_) {
    takeInhibitor();
  }
}

void SleepWatcher::prepareForSleep(bool sleeping) {
  if (sleeping) {
    notifications_.post(std::string(MonitorHistoryRecorder::willSleepNotification));
    // The recorder saves on hearing of the sleep; the system sleeps once this is released.
    releaseTimer_.start();
    return;
  }
  // A wake within the allowance must cancel the release, or the timer would drop the lock that
  // takeInhibitor() finds still valid and keeps for the next sleep.
  releaseTimer_.stop();
  notifications_.post(std::string(MonitorHistoryRecorder::didWakeNotification));
  takeInhibitor();
}

void SleepWatcher::takeInhibitor() {
  if (inhibitor_.isValid()) {
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(loginService, loginPath, managerInterface,
                                                     QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << QStringLiteral("Corvane")
       << QStringLiteral("Saving the monitor history") << QStringLiteral("delay");
  // The call is asynchronous, so holdsInhibitor() stays false until logind has answered.
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher* watcher) {
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
            watcher->deleteLater();
            // A reply that comes in while the release timer runs is not kept; its descriptor
            // closes with the reply, and waking asks again.
            if (reply.isValid() && !releaseTimer_.isActive()) {
              inhibitor_ = reply.value();
            }
          });
}

void SleepWatcher::releaseInhibitor() {
  // Closing the descriptor releases the lock.
  inhibitor_ = QDBusUnixFileDescriptor();
  Q_EMIT inhibitorReleased();
}

}  // namespace corvane

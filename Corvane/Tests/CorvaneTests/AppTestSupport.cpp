/*
 * Starts a private bus daemon for a test, taking the address from the first line it prints and
 * leaving it empty on failure, and waits for conditions while running the event loop.
 */
#include "AppTestSupport.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace corvane::testing {

PrivateBus::PrivateBus() {
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  if (daemon_.waitForStarted(10'000) && daemon_.waitForReadyRead(10'000)) {
    address_ = daemon_.readLine().trimmed();
  }
}

PrivateBus::~PrivateBus() {
  daemon_.terminate();
  daemon_.waitForFinished(5000);
}

// A condition that already holds returns true without processing events.
bool waitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10'000) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

}  // namespace corvane::testing

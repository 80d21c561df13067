// Sleep and wake from the login manager: a stand-in for logind on a bus of the test's own hands
// out delay inhibitors and announces sleep and wake; the watcher posts the two notifications and
// releases its inhibitor before the sleep, taking a new one after waking.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QSignalSpy>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UniqueFd.hpp>

#include "App/SleepWatcher.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// The part of logind the watcher uses. Each inhibitor is a pipe whose read end it keeps: the
// lock is released when every copy of the write end is closed.
class FakeLoginManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  // One entry per Inhibit call, in call order: the tests read lock 0 as the one taken at the start
  // and lock 1 as the one taken after waking.
  struct Lock {
    QString what, who, why, mode;
    UniqueFd readEnd;
  };

  // Whether lock `index` is still held by anyone.
  [[nodiscard]] bool isHeld(std::size_t index) const {
    char byte = 0;
    // Nothing is written to the pipe, so a read has two outcomes: while a write end is open it
    // fails with EAGAIN, and once the last copy is closed it returns 0 for end of file, which
    // counts as released.
    return ::read(locks[index].readEnd.get(), &byte, 1) < 0 && errno == EAGAIN;
  }

  std::vector<Lock> locks;

 public Q_SLOTS:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    int ends[2];
    // Without O_NONBLOCK the read in isHeld would block for as long as the lock is held. O_CLOEXEC
    // keeps a started program from inheriting a write end and so holding the lock open.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
      return {};
    }
    locks.push_back({what, who, why, mode, UniqueFd(ends[0])});
    // QDBusUnixFileDescriptor duplicates the descriptor it is given, so the original write end has
    // to be closed here. Left open, it would make isHeld report the lock as held even after the
    // watcher let go.
    QDBusUnixFileDescriptor handed(ends[1]);
    ::close(ends[1]);
    return handed;
  }
};

class SleepWatcherTests : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.address().isEmpty());
    // Login manager and watcher get separate named connections to the private bus, so calls and
    // signals between them pass through the daemon as they would between two processes.
    server = QDBusConnection::connectToBus(QString::fromUtf8(bus.address()),
                                           QStringLiteral("login-manager"));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                      QDBusConnection::ExportAllSlots));
    client = QDBusConnection::connectToBus(QString::fromUtf8(bus.address()),
                                           QStringLiteral("application"));
    ASSERT_TRUE(client.isConnected());
    for (const std::string_view name : {MonitorHistoryRecorder::willSleepNotification,
                                        MonitorHistoryRecorder::didWakeNotification}) {
      observers.push_back(notifications.addObserver(
          std::string(name), [this](const Notification& posted) { posts.push_back(posted.name); }));
    }
  }

  // Qt keeps connections by name, and connecting again under a known name returns the old
  // connection. Dropping both names lets the next test connect to its own new bus.
  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("application"));
    QDBusConnection::disconnectFromBus(QStringLiteral("login-manager"));
  }

  void announce(bool sleeping) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    // Sending only hands the signal to the bus; the watcher reacts once the test runs the event
    // loop, so callers follow this with waitUntil.
    ASSERT_TRUE(server.send(signal));
  }

  testing::PrivateBus bus;
  FakeLoginManager manager;
  // QDBusConnection has no default constructor, so both members begin as unconnected placeholders
  // until SetUp assigns the real ones.
  QDBusConnection server{QStringLiteral("unset")};
  QDBusConnection client{QStringLiteral("unset")};
  NotificationCenter notifications;
  std::vector<std::string> posts;
  std::vector<Connection> observers;
};

TEST_F(SleepWatcherTests, HoldsADelayLockUntilTheSleepAndTakesANewOneAfterWaking) {
  SleepWatcher watcher(client, notifications, 100ms);
  ASSERT_TRUE(watcher.isWatching());
  ASSERT_TRUE(testing::waitUntil([&] { return watcher.holdsInhibitor(); }));
  ASSERT_EQ(manager.locks.size(), 1U);
  EXPECT_EQ(manager.locks[0].what, QStringLiteral("sleep"));
  EXPECT_EQ(manager.locks[0].mode, QStringLiteral("delay"));
  EXPECT_TRUE(manager.isHeld(0));

  QSignalSpy released(&watcher, &SleepWatcher::inhibitorReleased);
  announce(true);
  ASSERT_TRUE(testing::waitUntil([&] { return !posts.empty(); }));
  EXPECT_THAT(posts, ElementsAre("NSWorkspaceWillSleepNotification"));
  // Checked right after the post is seen and before waiting for the release, which shows the
  // order: notification first, lock let go later.
  EXPECT_TRUE(manager.isHeld(0)) << "the recorder's save gets its time";
  ASSERT_TRUE(testing::waitUntil([&] { return released.count() == 1; }));
  ASSERT_TRUE(testing::waitUntil([&] { return !manager.isHeld(0); }));

  announce(false);
  ASSERT_TRUE(testing::waitUntil([&] { return posts.size() == 2; }));
  EXPECT_EQ(posts[1], "NSWorkspaceDidWakeNotification");
  ASSERT_TRUE(testing::waitUntil([&] { return watcher.holdsInhibitor(); }));
  ASSERT_EQ(manager.locks.size(), 2U);
  EXPECT_TRUE(manager.isHeld(1));
}

TEST_F(SleepWatcherTests, WithoutABusNothingIsWatched) {
  // A connection name that was not opened gives a disconnected QDBusConnection, so the watcher has
  // no bus although the fixture's own is running.
  const SleepWatcher watcher(QDBusConnection(QStringLiteral("never-connected")), notifications);
  EXPECT_FALSE(watcher.isWatching());
  EXPECT_FALSE(watcher.holdsInhibitor());
}

}  // namespace
}  // namespace corvane

#include "SleepWatcherTests.moc"

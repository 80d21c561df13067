/*
 * Checks how work, signals, notifications and language changes reach Qt objects on the GUI thread.
 * What a worker thread posts or emits is held until the event loop turns, which the tests bring
 * about with waitUntil or processEvents. What is emitted or posted on the GUI thread itself
 * arrives before the call returns, so those counts are checked without waiting. Worker threads are
 * joined before each check, so a missing result means that it is still queued or was dropped, not
 * that it was never sent.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/Signal.hpp>

#include "Foundation/Bridge/MainQueuePump.hpp"
#include "Foundation/Bridge/NotificationListener.hpp"
#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/L10nService.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

using testing::waitUntil;

TEST(MainQueuePumpTests, WorkPostedFromAnyThreadRunsOnTheGuiThreadInTheEventLoop) {
  MainQueue queue(std::make_shared<SystemClock>());
  MainQueuePump pump(queue);
  std::atomic<int> ran = 0;
  std::atomic<bool> onGuiThread = true;
  QThread* const guiThread = QThread::currentThread();
  std::thread worker([&] {
    for (int index = 0; index < 100; ++index) {
      queue.post([&] {
        // Once false, the flag stays false, so a single call on the wrong thread among the hundred
        // fails the test.
        onGuiThread = onGuiThread && QThread::currentThread() == guiThread;
        ++ran;
      });
    }
  });
  worker.join();
  EXPECT_EQ(ran, 0);  // nothing runs before the loop turns
  ASSERT_TRUE(waitUntil([&] { return ran == 100; }));
  EXPECT_TRUE(onGuiThread);
}

TEST(MainQueuePumpTests, DelayedWorkRunsWhenDueAndNotBefore) {
  MainQueue queue(std::make_shared<SystemClock>());
  MainQueuePump pump(queue);
  QElapsedTimer elapsed;
  elapsed.start();
  qint64 ranAfter = -1;
  bool cancelledRan = false;
  queue.postAfter(150ms, [&] { ranAfter = elapsed.elapsed(); });
  // This one would be due 100 ms before the other, so by the time the wait below ends it would
  // have had its turn if cancelling had not worked.
  queue.postAfter(50ms, [&] { cancelledRan = true; }).cancel();
  ASSERT_TRUE(waitUntil([&] { return ranAfter >= 0; }));
  // Only the lower bound is checked; how late the work runs depends on the load of the machine.
  EXPECT_GE(ranAfter, 150);
  EXPECT_FALSE(cancelledRan);
}

TEST(ObjectThreadTests, SignalsFromAWorkerArriveOnTheObjectsThreadAndStopWithIt) {
  Signal<int> progress;
  std::vector<int> received;
  auto context = std::make_unique<QObject>();
  QThread* const guiThread = QThread::currentThread();
  bool onGuiThread = true;
  Connection link = connectToObject(progress, *context, [&](int value) {
    onGuiThread = onGuiThread && QThread::currentThread() == guiThread;
    received.push_back(value);
  });
  // The 1 is emitted first but queued for the object's thread, so the 2 emitted there directly
  // overtakes it and the final order is 2, 1.
  std::thread([&] { progress.emit(1); }).join();
  progress.emit(2);  // on the object's own thread: at once
  EXPECT_EQ(received, std::vector<int>{2});
  ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received, (std::vector<int>{2, 1}));
  EXPECT_TRUE(onGuiThread);

  // The event loop must not turn between this emit and the reset below, or the 3 would be
  // delivered before its object is gone.
  std::thread([&] { progress.emit(3); }).join();
  context.reset();  // the queued call dies with its object
  link.disconnect();
  std::thread([&] { progress.emit(4); }).join();
  // Gives a call that wrongly survived the chance to run before the list is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(received, (std::vector<int>{2, 1}));
  EXPECT_EQ(progress.connectionCount(), 0u);
}

TEST(NotificationListenerTests, PostsReachAnEnabledListenerOnTheGuiThread) {
  NotificationCenter center;
  NotificationListener listener(center, nullptr);
  QSignalSpy posted(&listener, &NotificationListener::posted);
  listener.setName(QStringLiteral("Corvane.RefreshCurrentRoute"));
  // Posted on the GUI thread, so it is counted at once; the second name is not the listener's and
  // must leave the count at 1.
  center.post("Corvane.RefreshCurrentRoute");
  center.post("Corvane.FocusSearch");
  EXPECT_EQ(posted.count(), 1);
  std::thread([&] { center.post("Corvane.RefreshCurrentRoute"); }).join();
  ASSERT_TRUE(waitUntil([&] { return posted.count() == 2; }));

  // Neither the old name nor one set while disabled may get through. Both posts come from this
  // thread and would show at once, so no wait is needed.
  listener.setEnabled(false);
  center.post("Corvane.RefreshCurrentRoute");
  listener.setName(QStringLiteral("Corvane.FocusSearch"));
  center.post("Corvane.FocusSearch");
  EXPECT_EQ(posted.count(), 2);
}

TEST(L10nServiceTests, TheLanguageFollowsThePreferencesAndTextsComeInIt) {
  // The fixture starts from "en-US", which has no table of its own here, and the service reports
  // "en".
  testing::LanguageFixture fixture(
      testing::Tables{{"en", R"("window.close" = "Close"; "format.minutes" = "%d min";)"},
                      {"zh-Hans", R"("window.close" = "关闭"; "format.minutes" = "%d 分钟";)"}},
      {"en-US"});
  L10nService service(fixture.localizer, fixture.notifications);
  QSignalSpy languageChanged(&service, &L10nService::languageChanged);
  EXPECT_EQ(service.language(), QStringLiteral("en"));
  EXPECT_EQ(service.string(QStringLiteral("window.close")), QStringLiteral("Close"));
  // The argument is a double, yet "%d" prints it as 5 without decimals; the integer further down
  // takes the same path.
  EXPECT_EQ(service.format(QStringLiteral("format.minutes"), {5.0}), QStringLiteral("5 min"));

  fixture.setLanguage("zh-Hans");
  EXPECT_EQ(languageChanged.count(), 1);
  EXPECT_EQ(service.language(), QStringLiteral("zh-Hans"));
  EXPECT_EQ(service.string(QStringLiteral("window.close")), QStringLiteral("关闭"));
  EXPECT_EQ(service.format(QStringLiteral("format.minutes"), {QVariant(12)}),
            QStringLiteral("12 分钟"));

  // Writes a preference that has nothing to do with the language, through the same store.
  ASSERT_TRUE(fixture.defaults.set("pet.skin", "knight").hasValue());
  EXPECT_EQ(languageChanged.count(), 1);  // same language, no signal
}

}  // namespace
}  // namespace corvane

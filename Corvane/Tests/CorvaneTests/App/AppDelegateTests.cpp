// The delegate's launch sequence, its deferred quit (waiting for the history's last record, with
// a limit only for the session's quit), the termination work and the reopen, for a normal start
// and for a test host.
#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "App/AppDelegate.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Records the shell's reports; the history's last record finishes when the test says so.
class RecordingMonitorLink final : public ShellMonitorLink {
 public:
  void setMainWindowVisible(bool visible) override {
    calls.push_back(std::string("window ") + (visible ? "true" : "false"));
  }
  void setMonitorPageVisible(bool visible) override {
    calls.push_back(std::string("page ") + (visible ? "true" : "false"));
  }
  // Keeps the callback instead of running it, so a test can hold the history open, finish it late
  // or never finish it.
  void finishRecording(std::function<void()> done) override {
    calls.emplace_back("finish");
    pending.push_back(std::move(done));
  }
  std::vector<std::string> calls;
  std::vector<std::function<void()>> pending;
};

// The members' order matters: the monitor and the event list exist before the delegate that refers
// to them, and the spy comes last because it watches the delegate. All the actions write to one
// list, which lets a test check their order. The default limit of 60 seconds is far longer than a
// test runs, so only tests that pass a short one see it expire.
struct DelegateFixture {
  explicit DelegateFixture(bool testHost, std::chrono::milliseconds limit = 60s)
      : delegate(monitor,
                 {.synchronizeHelperRegistration = [this] { events.emplace_back("helper"); },
                  .cancelModelDownload = [this] { events.emplace_back("cancel download"); },
                  .shutDownModelRuntime = [this] { events.emplace_back("shut down runtime"); },
                  .openMainWindow =
                      [this](const QByteArray& token) {
                        events.push_back("open window " + token.toStdString());
                      }},
                 testHost, limit),
        terminations(&delegate, &AppDelegate::terminateNow) {}

  RecordingMonitorLink monitor;
  std::vector<std::string> events;
  AppDelegate delegate;
  QSignalSpy terminations;
};

const QStringList plainArguments = {QStringLiteral("/usr/bin/corvane")};

// The variable's presence decides, so even an empty value counts. It is removed again at the end
// because the environment is shared with the other tests in this process.
TEST(AppDelegateTests, TheTestHostVariableCountsWhateverItsValue) {
  ::unsetenv(AppDelegate::testHostVariable);
  EXPECT_FALSE(AppDelegate::isRunningTests());
  ::setenv(AppDelegate::testHostVariable, "", 1);
  EXPECT_TRUE(AppDelegate::isRunningTests());
  ::unsetenv(AppDelegate::testHostVariable);
}

TEST(AppDelegateTests, LaunchStartsTheHelperSynchronizationWithoutWaiting) {
  DelegateFixture fixture(false);
  fixture.delegate.didFinishLaunching(plainArguments);
  EXPECT_TRUE(fixture.events.empty()) << "started, not run in place";
  ASSERT_TRUE(testing::waitUntil([&] { return !fixture.events.empty(); }));
  EXPECT_THAT(fixture.events, ElementsAre("helper"));
}

TEST(AppDelegateTests, ExportingTheIconOrATestHostSkipsTheHelper) {
  // The export flag is tried both after the program's name and as the first argument, so its place
  // in the list must not matter.
  struct Case {
    bool testHost;
    QStringList arguments;
  };
  const std::vector<Case> cases = {
      {false, {QStringLiteral("/usr/bin/corvane"), QStringLiteral("--export-app-icon")}},
      {false, {QStringLiteral("--export-app-icon")}},
      {true, plainArguments},
  };
  for (const Case& c : cases) {
    DelegateFixture fixture(c.testHost);
    fixture.delegate.didFinishLaunching(c.arguments);
    // The helper's work is deferred, as the test above shows, so an empty list straight after the
    // launch would prove nothing. Two turns of the event loop give queued work its chance to run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.events.empty()) << c.arguments.join(QLatin1Char(' ')).toStdString();
  }
}

TEST(AppDelegateTests, QuitWaitsForTheHistoryAndJoinsASecondRequest) {
  DelegateFixture fixture(false);
  // Two requests must lead to a single "finish": the second joins the wait already under way.
  fixture.delegate.requestQuit();
  fixture.delegate.requestQuit();
  EXPECT_THAT(fixture.monitor.calls, ElementsAre("finish"));
  EXPECT_TRUE(fixture.delegate.isQuitPending());
  QCoreApplication::processEvents();
  EXPECT_EQ(fixture.terminations.count(), 0) << "no limit for the user's quit";

  ASSERT_EQ(fixture.monitor.pending.size(), 1U);
  // Running the kept callback plays the history's end, and the termination follows within that
  // call, without a turn of the event loop.
  fixture.monitor.pending.front()();
  EXPECT_EQ(fixture.terminations.count(), 1);
  fixture.delegate.requestSessionQuit();
  EXPECT_EQ(fixture.terminations.count(), 1) << "the final answer is given once";
}

// The callback is left unrun, so only the 50 ms limit can end the wait. Running it afterwards must
// not terminate a second time.
TEST(AppDelegateTests, TheSessionsQuitEndsAfterItsLimitWhenTheHistoryHangs) {
  DelegateFixture fixture(false, 50ms);
  fixture.delegate.requestSessionQuit();
  EXPECT_THAT(fixture.monitor.calls, ElementsAre("finish"));
  ASSERT_TRUE(testing::waitUntil([&] { return fixture.terminations.count() > 0; }));
  // The history finishing late changes nothing.
  fixture.monitor.pending.front()();
  EXPECT_EQ(fixture.terminations.count(), 1);
}

// The user's quit alone would wait without a limit. The session's request adds the limit to that
// same wait and does not ask the history to finish again, hence the single "finish".
TEST(AppDelegateTests, AUserQuitWaitingForTheHistoryGetsTheSessionsLimitWhenTheSessionEnds) {
  DelegateFixture fixture(false, 50ms);
  fixture.delegate.requestQuit();
  fixture.delegate.requestSessionQuit();
  EXPECT_THAT(fixture.monitor.calls, ElementsAre("finish"));
  ASSERT_TRUE(testing::waitUntil([&] { return fixture.terminations.count() > 0; }));
}

// The download is cancelled before the runtime it belongs to is shut down, and ElementsAre fails
// if the two are swapped.
TEST(AppDelegateTests, TerminationStopsTheModelRuntimeInOrder) {
  DelegateFixture fixture(false);
  fixture.delegate.willTerminate();
  EXPECT_THAT(fixture.events, ElementsAre("cancel download", "shut down runtime"));
}

TEST(AppDelegateTests, ReopenBringsTheWindowBackAndAnswersFalse) {
  DelegateFixture fixture(false);
  // Without a token the recorded text ends in a space, as the empty token is appended to "open
  // window ".
  EXPECT_FALSE(fixture.delegate.shouldHandleReopen());
  EXPECT_FALSE(fixture.delegate.shouldHandleReopen("launch-token"));
  EXPECT_THAT(fixture.events, ElementsAre("open window ", "open window launch-token"));
}

// A test host has no history to wait for: it terminates inside requestQuit itself. Reopening still
// answers false, but opens no window, and the termination work is skipped.
TEST(AppDelegateTests, ATestHostQuitsAtOnceAndDoesNothingElse) {
  DelegateFixture fixture(true);
  fixture.delegate.requestQuit();
  EXPECT_EQ(fixture.terminations.count(), 1);
  EXPECT_TRUE(fixture.monitor.calls.empty());
  EXPECT_FALSE(fixture.delegate.shouldHandleReopen("launch-token"));
  fixture.delegate.willTerminate();
  EXPECT_TRUE(fixture.events.empty());
}

}  // namespace
}  // namespace corvane

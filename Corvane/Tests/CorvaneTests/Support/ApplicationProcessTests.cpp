// The application as a process: a termination signal takes the quit path (the monitor history
// writes its last record, then the process ends by itself with status 0 instead of being killed),
// the window opens on the health page, which scans by itself, a second launch hands over to the
// running one and ends, on X11 with the window activated as of its start, and a test host quits at
// once. Each run has its own home, data and runtime folders.
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <TestSupport/TemporaryDirectory.hpp>

#include "AppTestSupport.hpp"
#include "ApplicationProcess.hpp"
#include "PrivateXServer.hpp"
#include "Views/Guide/UsageGuideState.hpp"

namespace corvane {
namespace {

using testing::ApplicationProcess;
using ::testing::Contains;
using testing::waitPatiently;

// The file named `name` below the data folder, once written.
std::optional<std::filesystem::path> dataFile(const testing::TemporaryDirectory& root,
                                              const std::string& name) {
  // `ApplicationProcess` gives the child this folder as its data home, named after the variable.
  const std::filesystem::path data = root / "XDG_DATA_HOME";
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty walk instead of an
  // exception, so callers can poll this until the file appears.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data, error)) {
    if (entry.path().filename() == name) {
      return entry.path();
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> historyFile(const testing::TemporaryDirectory& root) {
  return dataFile(root, "monitor-history.json");
}

// A file that cannot be opened gives an empty string, which callers treat as not written yet.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ApplicationProcessTests, TerminationTakesTheQuitPathAndTheHistoryWritesItsLastRecord) {
  for (const int number : {SIGTERM, SIGINT}) {
    // A fresh root for each signal keeps the history saved in the SIGTERM run from being taken for
    // the SIGINT run's first save.
    const testing::TemporaryDirectory root;
    // Recording on: the quit closes the record with a gap and saves once more.
    std::filesystem::create_directories(root / "XDG_CONFIG_HOME/Corvane");
    // The temporary stream closes at the end of the statement, so the setting is complete on disk
    // before the application starts and can read it.
    std::ofstream(root / "XDG_CONFIG_HOME/Corvane/defaults.json")
        << R"({"monitor.history.enabled": true})";
    ApplicationProcess application(root);
    ASSERT_TRUE(application.waitUntilReady());
    std::optional<std::filesystem::path> history;
    ASSERT_TRUE(waitPatiently([&] { return (history = historyFile(root)).has_value(); }))
        << "the first routine save";
    std::string before;
    // The file can exist before its text does. Comparing against an empty `before` would let the
    // first save alone satisfy the final check.
    ASSERT_TRUE(testing::waitUntil([&] {
      before = contentOf(*history);
      return !before.empty();
    }));
    application.signal(number);
    EXPECT_TRUE(application.endsCleanly()) << "signal " << number;
    // Read after the process has ended, so the text includes whatever was written on the way out.
    EXPECT_NE(contentOf(*history), before) << "signal " << number;
  }
}

TEST(ApplicationProcessTests, TheWindowOpensOnTheHealthPageWhichScansByItself) {
  const testing::TemporaryDirectory root;
  std::filesystem::create_directories(root / "XDG_CONFIG_HOME/Corvane");
  // The guide seen for this very installation.
  nlohmann::json defaults;
  defaults[std::string(UsageGuideState::seenKey)] = true;
  // The identity comes from the same executable that `ApplicationProcess` starts by default, so
  // the stored value belongs to the program under test.
  defaults[std::string(UsageGuideState::installationIdentityKey)] =
      UsageGuideState::installationIdentity(CORVANE_EXECUTABLE).value_or("");
  std::ofstream(root / "XDG_CONFIG_HOME/Corvane/defaults.json") << defaults.dump();
  ApplicationProcess application(root);
  ASSERT_TRUE(application.waitUntilReady());
  // The test sends no input, so the appearance of this record shows that the scan began without
  // being asked for.
  EXPECT_TRUE(waitPatiently([&] { return dataFile(root, "last_diagnostic_scan.txt").has_value(); }))
      << "the health scan's record";
  application.signal(SIGTERM);
  EXPECT_TRUE(application.endsCleanly());
}

TEST(ApplicationProcessTests, ASecondLaunchHandsOverAndEnds) {
  const testing::TemporaryDirectory root;
  ApplicationProcess first(root);
  ASSERT_TRUE(first.waitUntilReady());
  const QString socket = QString::fromStdString(root / "XDG_RUNTIME_DIR/corvane.socket");
  // Readiness only means that SIGTERM is handled. The socket is waited for separately, because a
  // second launch that came before it would find nobody to hand over to.
  ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(socket); }));
  // The same root means the same runtime folder and so the same socket path; with a root of its
  // own, this launch would not meet the first one.
  ApplicationProcess second(root);
  // No signal is sent to the second process, so a clean end means that it left by itself.
  EXPECT_TRUE(second.endsCleanly());
  // Tells a handover from a takeover: the earlier process must be the one that survives.
  EXPECT_EQ(first.process().state(), QProcess::Running);
  first.signal(SIGTERM);
  EXPECT_TRUE(first.endsCleanly());
}

TEST(ApplicationProcessTests, OnX11ASecondLaunchHasTheWindowActivatedAsOfItsStart) {
  const testing::PrivateXServer server;
  if (server.display().isEmpty()) {
    GTEST_SKIP() << "needs Xvfb";
  }
  // Connected before the first launch, so that the mapping of its window happens while the
  // observer is already watching.
  testing::RootObserver observer(server.display());
  ASSERT_TRUE(observer.isConnected());
  // These replace the offscreen platform set by `ApplicationProcess`; the software backend lets Qt
  // Quick draw without a GPU on the virtual server.
  const std::map<QString, QString> onX11{
      {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
      {QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")},
      {QStringLiteral("DISPLAY"), QString::fromLatin1(server.display())}};
  const testing::TemporaryDirectory root;
  ApplicationProcess first(root, false, QStringLiteral(CORVANE_EXECUTABLE), onX11);
  ASSERT_TRUE(first.waitUntilReady());
  // The window must be mapped before the second launch, since the activated window is later looked
  // up among the mapped ones.
  ASSERT_TRUE(waitPatiently([&] {
    observer.collect();
    return !observer.messages().mapped.empty();
  })) << "the main window is shown";

  std::map<QString, QString> launched = onX11;
  // Only the second launch carries a startup ID; `ApplicationProcess` removes an inherited one
  // before applying overrides. By the startup notification convention, the digits after `_TIME`
  // are the launch's X timestamp, here 27182.
  launched.emplace(QStringLiteral("DESKTOP_STARTUP_ID"),
                   QStringLiteral("launcher-7-corvane_TIME27182"));
  ApplicationProcess second(root, false, QStringLiteral(CORVANE_EXECUTABLE), launched);
  EXPECT_TRUE(second.endsCleanly());
  const testing::RootMessages& messages = observer.messages();
  // Searches afresh on each call, because `messages` refers to the observer's own record, which
  // `collect` can extend and so invalidate an iterator kept from before.
  const auto activated = [&messages] {
    // The second data word of an activation request holds its timestamp. A match with 27182 shows
    // that the time from the startup ID travelled from the second process to the request.
    return std::find_if(
        messages.activations.begin(), messages.activations.end(),
        [](const xcb_client_message_event_t& message) { return message.data.data32[1] == 27182U; });
  };
  ASSERT_TRUE(waitPatiently([&] {
    observer.collect();
    return activated() != messages.activations.end();
  })) << "the window is asked for as of the launch";
  // The assertion above guarantees a match, so the iterator can be dereferenced. The window has to
  // be one that was seen mapped, not just any window ID.
  EXPECT_THAT(messages.mapped, Contains(activated()->window));
  EXPECT_THAT(messages.startupMessages, Contains("remove: ID=launcher-7-corvane_TIME27182"))
      << "the launch feedback ends";
  first.signal(SIGTERM);
  EXPECT_TRUE(first.endsCleanly());
}

TEST(ApplicationProcessTests, ATestHostQuitsAtOnce) {
  const testing::TemporaryDirectory root;
  // `true` puts `XCTestConfigurationFilePath` into the child's environment with an empty value;
  // the other tests here run without that variable.
  ApplicationProcess host(root, true);
  ASSERT_TRUE(host.waitUntilReady());
  host.signal(SIGTERM);
  EXPECT_TRUE(host.endsCleanly());
  // Checked after the process has ended, so a socket created late in its run would still be
  // noticed if it was left behind.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(root / "XDG_RUNTIME_DIR/corvane.socket")))
      << "a test host does not claim the single instance";
}

}  // namespace
}  // namespace corvane

// The application as a process: a termination signal takes the quit path (the monitor history
// writes its last record, then the process ends by itself with status 0 instead of being killed),
// a second launch hands over to the running one and ends, and a test host quits at once. Each run
// has its own home, data and runtime folders.
#include <QFile>
#include <QProcess>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "AppTestSupport.hpp"
#include "ApplicationProcess.hpp"

namespace corvane {
namespace {

using testing::ApplicationProcess;

// The history file below the data folder, once written.
std::optional<std::filesystem::path> historyFile(const testing::TemporaryDirectory& root) {
  const std::filesystem::path data = root / "XDG_DATA_HOME";
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data, error)) {
    if (entry.path().filename() == "monitor-history.json") {
      return entry.path();
    }
  }
  return std::nullopt;
}

// As testing::waitUntil, for up to a minute: the first save follows the first tick of the
// history, five seconds after it starts, on a machine that may be busy.
bool waitPatiently(const std::function<bool()>& done) {
  for (int round = 0; round < 6; ++round) {
    if (testing::waitUntil(done)) {
      return true;
    }
  }
  return false;
}

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ApplicationProcessTests, TerminationTakesTheQuitPathAndTheHistoryWritesItsLastRecord) {
  for (const int number : {SIGTERM, SIGINT}) {
    const testing::TemporaryDirectory root;
    // Recording on: the quit closes the record with a gap and saves once more.
    std::filesystem::create_directories(root / "XDG_CONFIG_HOME/Corvane");
    std::ofstream(root / "XDG_CONFIG_HOME/Corvane/defaults.json")
        << R"({"monitor.history.enabled": true})";
    ApplicationProcess application(root);
    ASSERT_TRUE(application.waitUntilReady());
    std::optional<std::filesystem::path> history;
    ASSERT_TRUE(waitPatiently([&] { return (history = historyFile(root)).has_value(); }))
        << "the first routine save";
    std::string before;
    ASSERT_TRUE(testing::waitUntil([&] {
      before = contentOf(*history);
      return !before.empty();
    }));
    application.signal(number);
    EXPECT_TRUE(application.endsCleanly()) << "signal " << number;
    EXPECT_NE(contentOf(*history), before) << "signal " << number;
  }
}

TEST(ApplicationProcessTests, ASecondLaunchHandsOverAndEnds) {
  const testing::TemporaryDirectory root;
  ApplicationProcess first(root);
  ASSERT_TRUE(first.waitUntilReady());
  const QString socket = QString::fromStdString(root / "XDG_RUNTIME_DIR/corvane.socket");
  ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(socket); }));
  ApplicationProcess second(root);
  EXPECT_TRUE(second.endsCleanly());
  EXPECT_EQ(first.process().state(), QProcess::Running);
  first.signal(SIGTERM);
  EXPECT_TRUE(first.endsCleanly());
}

TEST(ApplicationProcessTests, ATestHostQuitsAtOnce) {
  const testing::TemporaryDirectory root;
  ApplicationProcess host(root, true);
  ASSERT_TRUE(host.waitUntilReady());
  host.signal(SIGTERM);
  EXPECT_TRUE(host.endsCleanly());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(root / "XDG_RUNTIME_DIR/corvane.socket")))
      << "a test host does not claim the single instance";
}

}  // namespace
}  // namespace corvane

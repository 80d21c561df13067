// The application as a process: a termination signal takes the quit path (the monitor history
// writes its last record, then the process ends by itself with status 0 instead of being killed),
// a second launch hands over to the running one and ends, and a test host quits at once. Each run
// has its own home, data and runtime folders.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "AppTestSupport.hpp"

namespace corvane {
namespace {

// The caught-signals mask of a process, from /proc; 0 when unreadable.
unsigned long long caughtSignals(qint64 pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("SigCgt:")) {
      return std::stoull(line.substr(7), nullptr, 16);
    }
  }
  return 0;
}

class ApplicationProcess {
 public:
  explicit ApplicationProcess(const testing::TemporaryDirectory& root, bool testHost = false) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
      const std::string folder = root / name;
      std::filesystem::create_directories(folder);
      ::chmod(folder.c_str(), 0700);
      environment.insert(QString::fromLatin1(name), QString::fromStdString(folder));
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("XCTestConfigurationFilePath"));
    if (testHost) {
      environment.insert(QStringLiteral("XCTestConfigurationFilePath"), QString{});
    }
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(CORVANE_EXECUTABLE), {});
  }
  ApplicationProcess(const ApplicationProcess&) = delete;
  ApplicationProcess& operator=(const ApplicationProcess&) = delete;
  ~ApplicationProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10'000);
    }
  }

  // Waits until the process has taken over the termination signals.
  [[nodiscard]] bool waitUntilReady() {
    return process_.waitForStarted(30'000) && testing::waitUntil([this] {
             return (caughtSignals(process_.processId()) & (1ULL << (SIGTERM - 1))) != 0;
           });
  }

  void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }

  // Waits up to 30 seconds for the end; true when the process exited by itself with status 0.
  [[nodiscard]] bool endsCleanly() {
    return process_.waitForFinished(30'000) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
  }

  [[nodiscard]] QProcess& process() { return process_; }

 private:
  QProcess process_;
};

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

// The application as a process: a termination signal takes the quit path (the process ends by
// itself with status 0 instead of being killed), a second launch hands over to the running one
// and ends, and a test host quits at once. Each run has its own home, data and runtime folders.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <filesystem>
#include <fstream>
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

TEST(ApplicationProcessTests, TerminationTakesTheQuitPath) {
  for (const int number : {SIGTERM, SIGINT}) {
    const testing::TemporaryDirectory root;
    ApplicationProcess application(root);
    ASSERT_TRUE(application.waitUntilReady());
    application.signal(number);
    EXPECT_TRUE(application.endsCleanly()) << "signal " << number;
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

/*
 * Runs the application as a child with a prepared environment and judges its readiness from /proc.
 * The constructor starts the program without waiting, so a test calls `waitUntilReady` before it
 * sends a signal; until a handler is installed, SIGTERM would end the process by default.
 * `endsCleanly` then checks the exit, and the destructor kills a process that is still running.
 */
#include "ApplicationProcess.hpp"

#include <QProcessEnvironment>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "AppTestSupport.hpp"

namespace corvane::testing {

bool handlesTerminationSignal(qint64 pid) {
  // The caught-signals mask of /proc/<pid>/status.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("SigCgt:")) {
      // Signal n has bit n - 1 in this hexadecimal mask: SIGTERM is 15, so the bit tested is 14,
      // or 0x4000.
      return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (SIGTERM - 1))) != 0;
    }
  }
  return false;
}

ApplicationProcess::ApplicationProcess(const TemporaryDirectory& root, bool testHost,
                                       const QString& executable,
                                       const std::map<QString, QString>& environmentOverrides) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Each variable's name is also its folder's name, so tests find the files under paths such as
  // `root / "XDG_DATA_HOME"`. Two processes given the same root share these folders.
  for (const char* name :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const std::string folder = root / name;
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    environment.insert(QString::fromLatin1(name), QString::fromStdString(folder));
  }
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // Removed first, so that a value inherited from the test run does not reach a run that is no
  // test host.
  environment.remove(QStringLiteral("XCTestConfigurationFilePath"));
  environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
  environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
  if (testHost) {
    environment.insert(QStringLiteral("XCTestConfigurationFilePath"), QString{});
  }
  // Applied last, so an override wins over the values above, as `xcb` does over `offscreen`.
  for (const auto& [name, value] : environmentOverrides) {
    environment.insert(name, value);
  }
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(executable, {});
}

ApplicationProcess::~ApplicationProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(10'000);
  }
}

bool ApplicationProcess::waitUntilReady() {
  return process_.waitForStarted(30'000) &&
         waitUntil([this] { return handlesTerminationSignal(process_.processId()); });
}

void ApplicationProcess::signal(int number) {
  ::kill(static_cast<pid_t>(process_.processId()), number);
}

bool ApplicationProcess::endsCleanly() {
  return process_.waitForFinished(30'000) && process_.exitStatus() == QProcess::NormalExit &&
         process_.exitCode() == 0;
}

}  // namespace corvane::testing

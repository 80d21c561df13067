// The application `corvane` run as a child process for a test, with its own home, config, data,
// cache and runtime folders below a test folder and the offscreen platform; killed if still
// running when the object goes away. The test's own activation token is not handed down.
#pragma once

#include <QProcess>
#include <QString>
#include <map>

#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

// Whether process `pid` has taken over the termination signal (SIGTERM); false when unreadable.
[[nodiscard]] bool handlesTerminationSignal(qint64 pid);

class ApplicationProcess {
 public:
  // Starts `executable` (the build's own by default). `testHost`: as a test host. `environment`:
  // variables set over the test's own, the platform among them.
  explicit ApplicationProcess(const TemporaryDirectory& root, bool testHost = false,
                              const QString& executable = QStringLiteral(CORVANE_EXECUTABLE),
                              const std::map<QString, QString>& environment = {});
  ApplicationProcess(const ApplicationProcess&) = delete;
  ApplicationProcess& operator=(const ApplicationProcess&) = delete;
  ~ApplicationProcess();

  // Waits until the process has taken over the termination signals.
  [[nodiscard]] bool waitUntilReady();

  void signal(int number);

  // Waits up to 30 seconds for the end; true when the process exited by itself with status 0.
  [[nodiscard]] bool endsCleanly();

  [[nodiscard]] QProcess& process() { return process_; }

 private:
  QProcess process_;
};

}  // namespace corvane::testing

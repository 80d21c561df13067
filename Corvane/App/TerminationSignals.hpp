// Turns the session's termination signals (SIGTERM at logout or shutdown, SIGINT, SIGHUP) into a
// Qt signal on the main thread, so they take the application's ordinary quit path instead of
// killing it mid-write. One object per process; destroying it restores the previous handlers.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <memory>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers. `installed()` tells whether that worked.
  explicit TerminationSignals(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(TerminationSignals)
  ~TerminationSignals() override;

  [[nodiscard]] bool installed() const { return notifier_ != nullptr; }

 Q_SIGNALS:
  // The number of the signal that arrived.
  void received(int signalNumber);

 private:
  void drain();

  UniqueFd readEnd_;
  UniqueFd writeEnd_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::array<struct sigaction, 3> previous_{};
};

}  // namespace corvane

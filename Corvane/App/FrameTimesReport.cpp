/*
 * Appends a timestamp line to a file for each frame a window swaps, through one descriptor opened
 * at install time.
 */
#include "App/FrameTimesReport.hpp"

#include <QQuickWindow>
#include <QString>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane::FrameTimesReport {

void install(QQuickWindow* window) {
  const QString path = qEnvironmentVariable(variable);
  if (path.isEmpty() || window == nullptr) {
    return;
  }
  // The handler's copy of this pointer keeps the descriptor open after `install` returns, for as
  // long as the connection lasts.
  auto file = std::make_shared<UniqueFd>(
      ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (!*file) {
    return;
  }
  // The render thread swaps the frames; one appended write a line keeps lines whole.
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [file] {
        // With the direct connection the time is taken on the emitting thread, so a busy main
        // thread does not delay it.
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        const std::string line = std::to_string(nanoseconds) + '\n';
        (void)::write(file->get(), line.data(), line.size());
      },
      Qt::DirectConnection);
}

}  // namespace corvane::FrameTimesReport

/*
 * Connects a handler to the launch phase's first-frame signal that overwrites the named file with
 * one timestamp line.
 */
#include "App/FirstFrameReport.hpp"

#include <QFile>
#include <QString>
#include <chrono>

#include "Foundation/Launch/LaunchPhase.hpp"

namespace corvane::FirstFrameReport {

void install(LaunchPhase& phase) {
  const QString path = qEnvironmentVariable(variable);
  if (path.isEmpty()) {
    return;
  }
  QObject::connect(&phase, &LaunchPhase::firstFrameSwapped, &phase, [&phase, path] {
    // The clock is read here only when the phase holds no recorded time; the value then includes
    // any delay before this handler runs.
    const auto moment = phase.firstFrameTime().value_or(std::chrono::steady_clock::now());
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      file.write(QByteArray::number(static_cast<qlonglong>(nanoseconds)) + '\n');
    }
  });
}

}  // namespace corvane::FirstFrameReport

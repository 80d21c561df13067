// What the shell tells the monitor service (whether the main window and the monitor page are
// visible, so sampling follows what the user sees) and asks of its history recorder (the last
// record before the application quits). Main thread only.
#pragma once

#include <functional>

namespace corvane {

class ShellMonitorLink {
 public:
  ShellMonitorLink() = default;
  ShellMonitorLink(const ShellMonitorLink&) = delete;
  ShellMonitorLink& operator=(const ShellMonitorLink&) = delete;
  virtual ~ShellMonitorLink() = default;

  // The application's link, to the shared monitor service.
  [[nodiscard]] static ShellMonitorLink& shared();

  virtual void setMainWindowVisible(bool visible) = 0;
  virtual void setMonitorPageVisible(bool visible) = 0;
  // Stops the history's recording and saves its last record; `done` runs on the main thread once
  // that is over, however long it takes.
  virtual void finishRecording(std::function<void()> done) = 0;
};

}  // namespace corvane

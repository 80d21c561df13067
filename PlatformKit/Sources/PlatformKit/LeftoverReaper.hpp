// Ends what its owner could not end on the spot, on a thread of its own: destroys objects whose
// destructor would wait for the calling thread (a queue released on its own worker, work a
// closed sheet started), and reaps children that were still there after SIGKILL. The thread
// starts with the first thing handed over, waits idle between them and is joined before the
// reaper goes, so nothing it ends runs on past it. Children are looked at without blocking;
// those not reaped by then are given up, and the process's end hands them to init.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace corvane {

class LeftoverReaper {
 public:
  LeftoverReaper() = default;
  LeftoverReaper(const LeftoverReaper&) = delete;
  LeftoverReaper& operator=(const LeftoverReaper&) = delete;
  // Waits as finish() does.
  ~LeftoverReaper();

  // The process's reaper, finished as the process ends.
  [[nodiscard]] static LeftoverReaper& shared();

  // Drops `last`, which should be the last reference to its object, on the reaper's thread, in
  // the order handed over. Any thread.
  void destroy(std::shared_ptr<void> last);
  // Reaps the child `pid` once it has ended. Any thread.
  void reap(pid_t child);

  // Waits until everything handed over is destroyed, looks once more at the children, and stops
  // the thread; children still running are given up. Never call it from an object the reaper
  // destroys.
  void finish();

  // Children handed over and not reaped yet.
  [[nodiscard]] std::size_t waitingChildren() const;

 private:
  void run(const std::stop_token& stop);
  void startIfIdle();  // mutex held

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<std::shared_ptr<void>> objects_;
  std::vector<pid_t> children_;
  bool stopping_ = false;  // finish() joins the worker
  std::jthread worker_;
};

}  // namespace corvane

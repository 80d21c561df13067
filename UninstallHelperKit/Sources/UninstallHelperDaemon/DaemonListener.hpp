// Accepts connections on the helper's listening socket and serves each on a thread of its own
// until the idle exit. A connection beyond the session limits (in all and of its peer's user), or
// one whose thread cannot be started, is closed at once; the helper goes on serving the others.
// A session is held only when its peer runs the installed client program and is a verified
// caller; any other is closed without a word. A connection whose peer breaks the framing, sends
// nothing for `callWaitLimit` or outlives the session's lifetime is closed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include <PlatformKit/SerialExecutor.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperDaemon/DaemonConfiguration.hpp>
#include <UninstallHelperDaemon/DaemonLifecycle.hpp>

namespace corvane {

class DaemonListener {
 public:
  // Between its calls a client only checks its own files; one that waits longer has gone astray.
  static constexpr std::chrono::seconds callWaitLimit{120};
  static constexpr std::chrono::seconds replyWriteLimit{30};

  // Takes the listening socket; the lifecycle starts counting its uptime now.
  DaemonListener(UniqueFd listeningSocket, DaemonConfiguration configuration);
  DaemonListener(const DaemonListener&) = delete;
  DaemonListener& operator=(const DaemonListener&) = delete;
  // Stops, if still running, and waits for every connection and queued move.
  ~DaemonListener();

  // Serves until the idle exit begins or `stop` is called, then waits for the connections still
  // open to end; true after an idle exit.
  bool run();
  // Ends `run` soon, from any thread, shutting the open connections down.
  void stop();

  [[nodiscard]] DaemonLifecycle& lifecycle() { return lifecycle_; }

 private:
  struct Connection {
    UniqueFd socket;  // closed only after the thread has been joined
    std::uint32_t uid = 0;
    std::thread thread;
    std::atomic<bool> finished = false;
  };

  void wake();
  void shutDownConnections();
  // Serves `socket` on a thread of its own when the limits allow; otherwise it is closed.
  void admit(UniqueFd socket);
  void serve(int socket);
  void joinFinishedConnections(bool all);

  UniqueFd listeningSocket_;
  UniqueFd wakeEvent_;
  DaemonConfiguration configuration_;
  DaemonLifecycle lifecycle_;
  SerialExecutor moves_{"helper.moves"};
  std::atomic<bool> stopping_ = false;
  std::mutex connectionsMutex_;
  std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace corvane

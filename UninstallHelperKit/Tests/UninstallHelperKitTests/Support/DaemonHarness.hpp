// The helper daemon as the tests run it: the daemon library in this (root) test process on a
// temporary socket, with fake polkit commands, the fixture's machine as the move context, the
// unprivileged user with the fixture's home, this test program as the only client program, and a
// clock that forked clients can move. Clients are forked children that connect as that user,
// prepared before `start` so that no child is forked beside the daemon's threads.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <sys/types.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperDaemon/DaemonConfiguration.hpp>
#include <UninstallHelperDaemon/DaemonListener.hpp>
#include <UninstallHelperIPC/UninstallHelperMessage.hpp>

#include "HelperFixtures.hpp"
#include "PolkitFakes.hpp"

namespace corvane::testing {

// Monotonic time in memory shared with forked children, so a client can age a grant; wall and
// continuous time follow it.
class SharedClock final : public Clock {
 public:
  SharedClock();
  ~SharedClock() override;
  SharedClock(const SharedClock&) = delete;
  SharedClock& operator=(const SharedClock&) = delete;

  [[nodiscard]] WallTime now() const override;
  [[nodiscard]] Instant monotonicNow() const override;
  [[nodiscard]] Instant continuousNow() const override;
  // From any process that shares the memory.
  void advance(Duration step) const;

 private:
  std::atomic<std::int64_t>* nanoseconds_;
};

class DaemonHarness {
 public:
  explicit DaemonHarness(const MoveFixture& fixture);
  ~DaemonHarness();
  DaemonHarness(const DaemonHarness&) = delete;
  DaemonHarness& operator=(const DaemonHarness&) = delete;

  // Lets the daemon move folders of the fixture's "opt" too, with an empty dpkg database beside it
  // that owns none of them; answers that folder.
  std::string moveUnpackagedFolders(const MoveFixture& fixture);
  // Starts the listener with `configuration` as changed so far.
  void start();
  // Stops it and waits for its connections.
  void stop();
  // Starts the listener in a forked process of its own, which runs `setUp` first (an empty text,
  // or what failed); this process keeps no listening socket, so clients reach only that one.
  void startInChildProcess(const std::function<std::string()>& setUp);
  // Stops that process and waits for it: an empty text when it set up, served and stopped
  // normally, else what became of it.
  [[nodiscard]] std::string stopChildProcess();
  // Waits up to `limit` for the listener to end by its idle exit.
  [[nodiscard]] bool waitForIdleExit(std::chrono::milliseconds limit) const;

  [[nodiscard]] const std::string& socketPath() const { return socketPath_; }
  [[nodiscard]] DaemonListener& listener() { return *listener_; }
  [[nodiscard]] const SharedClock& clock() const { return *clock_; }
  [[nodiscard]] const PolkitFakes& polkit() const { return polkit_; }

  DaemonConfiguration configuration;

 private:
  TemporaryDirectory folder_;
  std::string socketPath_;
  std::shared_ptr<SharedClock> clock_;
  PolkitFakes polkit_;
  UniqueFd listening_;
  std::unique_ptr<DaemonListener> listener_;
  std::thread runner_;
  std::atomic<bool> idleExit_ = false;
  pid_t child_ = -1;
  UniqueFd stopChild_;
  UniqueFd childReport_;
};

// The application's end of one connection, in a client child.
class HelperConnection {
 public:
  // Connects to `socketPath`; nothing when it cannot.
  [[nodiscard]] static std::optional<HelperConnection> open(const std::string& socketPath);

  // Each call and its reply; nothing when the helper closed the connection or broke the framing.
  [[nodiscard]] std::optional<UninstallHelperMessage::HelloReply> hello(
      const std::string& challenge);
  [[nodiscard]] std::optional<UninstallHelperMessage::AuthorizeReply> authorize(
      const UninstallHelperMessage::Bytes& request);
  [[nodiscard]] std::optional<UninstallHelperMessage::MoveReply> move(
      const UninstallHelperMessage::Bytes& request, const UninstallHelperMessage::Bytes& grant);
  // Sends an authorization or a move without waiting for its reply.
  [[nodiscard]] bool sendAuthorize(const UninstallHelperMessage::Bytes& request);
  [[nodiscard]] std::optional<UninstallHelperMessage::AuthorizeReply> readAuthorizeReply();
  [[nodiscard]] bool sendMove(const UninstallHelperMessage::Bytes& request,
                              const UninstallHelperMessage::Bytes& grant);
  [[nodiscard]] std::optional<UninstallHelperMessage::MoveReply> readMoveReply();

  void close() { socket_.reset(); }

 private:
  explicit HelperConnection(UniqueFd socket) : socket_(std::move(socket)) {}
  [[nodiscard]] bool send(const UninstallHelperMessage::Call& call);
  [[nodiscard]] std::optional<std::string> receive();

  UniqueFd socket_;
};

// A challenge the helper accepts.
inline const std::string validChallenge = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// The JSON bytes of `request`.
[[nodiscard]] UninstallHelperMessage::Bytes requestBytes(const UninstallRequest& request);

}  // namespace corvane::testing

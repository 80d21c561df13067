/*
 * Checks which descriptors the helper accepts as its activation socket. Each case places sockets
 * at fixed numbers, calls takeListeningSocket with a process id and a count as text, and compares
 * the error code, empty for success. The numbers are shared by all cases, so they are closed after
 * each one, before the next is placed.
 */
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperDaemon/SocketActivation.hpp>

namespace corvane {
namespace {

// Descriptors far above what the test process holds, as systemd's 3, 4, … are for the helper.
constexpr int first = 200;

UniqueFd listeningUnixSocket(const std::string& path) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte less than the field is copied into a zeroed address, so the path stays terminated.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(socket.get(), 4), 0);
  return socket;
}

// Puts `sockets` at `first`, `first` + 1, …, as passed descriptors lie.
void pass(const std::vector<int>& sockets) {
  for (std::size_t index = 0; index < sockets.size(); ++index) {
    // dup2 does not carry over the close-on-exec flag, so finding it set later shows that the call
    // under test set it.
    ASSERT_GE(::dup2(sockets[index], first + static_cast<int>(index)), 0);
  }
}

// Closes both places even if a case filled fewer; closing an unused number merely fails.
void closePassed() {
  for (int descriptor = first; descriptor < first + 2; ++descriptor) {
    ::close(descriptor);
  }
}

std::string codeOf(const Expected<UniqueFd, UninstallHelperFailure>& taken) {
  return taken ? "" : taken.error().code;
}

TEST(SocketActivationTests, TheHelperTakesExactlyOneListeningUnixStreamSocket) {
  const testing::TemporaryDirectory folder;
  const UniqueFd listening = listeningUnixSocket(folder / "helper.sock");
  const UniqueFd second = listeningUnixSocket(folder / "second.sock");
  UniqueFd datagram(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  UniqueFd unbound(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  UniqueFd network(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // Listening without bind gives the socket a free port, so it differs from the accepted one in
  // its address family.
  ASSERT_EQ(::listen(network.get(), 1), 0);
  const pid_t self = ::getpid();
  const std::string pid = std::to_string(self);

  struct Case {
    const char* name;
    std::vector<int> passed;
    std::optional<std::string> listenPid;
    std::optional<std::string> listenFds;
    // Cases that leave this out expect a refusal.
    bool taken = false;
  };
  const std::vector<Case> cases = {
      {"one listening socket", {listening.get()}, pid, "1", true},
      {"no descriptors", {}, pid, "0"},
      {"two descriptors", {listening.get(), second.get()}, pid, "2"},
      {"not activated", {listening.get()}, std::nullopt, std::nullopt},
      {"meant for another process", {listening.get()}, std::to_string(self + 1), "1"},
      {"a count that is no number", {listening.get()}, pid, "1x"},
      {"a datagram socket", {datagram.get()}, pid, "1"},
      {"a socket that does not listen", {unbound.get()}, pid, "1"},
      {"a network socket", {network.get()}, pid, "1"},
  };
  for (const Case& testCase : cases) {
    ASSERT_NO_FATAL_FAILURE(pass(testCase.passed));
    auto taken =
        SocketActivation::takeListeningSocket(testCase.listenPid, testCase.listenFds, self, first);
    EXPECT_EQ(codeOf(taken), testCase.taken ? "" : "uninstall_helper_start_failed")
        << testCase.name;
    // The descriptor must keep its number, and releasing it leaves the closing to closePassed.
    if (taken) {
      EXPECT_EQ(taken->get(), first);
      EXPECT_EQ(::fcntl(first, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
      (void)taken->release();
    }
    closePassed();
  }
}

}  // namespace
}  // namespace corvane

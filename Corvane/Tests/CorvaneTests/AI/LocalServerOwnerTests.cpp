// The verdict on a local endpoint reads its host as the HTTP client does, so the user's own server
// is found however its address is written, and a port where nothing listens or tables that cannot
// be read are told apart from a server of the user's.
#include <string>
#include <unistd.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "AI/LocalServerOwner.hpp"

namespace corvane {
namespace {

using LocalServerOwner::Verdict;

// A socket of this process listening on 127.0.0.1, on a port the kernel picks.
struct OwnListener {
  UniqueFd socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  int port = 0;

  OwnListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(socket.get(), 1), 0);
    EXPECT_EQ(::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    port = ntohs(address.sin_port);
  }
};

TEST(LocalServerOwnerTests, TheUsersOwnServerIsFoundHoweverItsAddressIsWritten) {
  const OwnListener listener;
  const std::string port = std::to_string(listener.port);
  for (const std::string host :
       {"127.0.0.1", "127.1", "0x7f.0.0.1", "2130706433", "127.000.000.001", "127.0.0.1.",
        "localhost", "LOCALHOST.", "models.localhost", "0.0.0.0", "[::ffff:127.0.0.1]"}) {
    EXPECT_EQ(LocalServerOwner::of("http://" + host + ":" + port + "/api/tags"), Verdict::own)
        << host;
  }
}

TEST(LocalServerOwnerTests, AnEmptyPortUnreadableTablesAndRemoteHostsAreToldApart) {
  const OwnListener listener;
  const std::string port = std::to_string(listener.port);
  // The listener takes 127.0.0.1 alone, so nothing listens on that port of another address.
  EXPECT_EQ(LocalServerOwner::of("http://127.0.0.9:" + port + "/v1"), Verdict::vacant);
  const testing::TemporaryDirectory unreadable;
  EXPECT_EQ(LocalServerOwner::of("http://127.0.0.1:" + port + "/v1", unreadable.path()),
            Verdict::unknown);
  for (const char* remote :
       {"https://api.example.com/v1", "http://192.168.1.5:11434", "https://[2001:db8::1]/v1"}) {
    EXPECT_EQ(LocalServerOwner::of(remote, unreadable.path()), Verdict::notLoopback) << remote;
  }
}

}  // namespace
}  // namespace corvane

/*
 * Writes socket tables in the format of the kernel's /proc/net/tcp and tcp6, has
 * LoopbackListeners::parse read them, and asks ownerOf whose listener a connection to a host and
 * port would reach. The helper line() builds one socket entry and uses kernelHex() for its
 * addresses. Listeners of both tables are joined into one list before they are judged. One test
 * uses a real socket and the running system's tables instead, then folders that lack some or all
 * of the tables.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <PlatformKit/LoopbackListeners.hpp>
#include <TestSupport/ListeningSocket.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using LoopbackListeners::Owner;

// The account that asks. Its own sockets count as thisUser, and so do those of uids 0, 998 and
// 61184 in the cases below, while 2000 and 65534 count as anotherUser.
constexpr std::uint32_t user = 1000;
constexpr std::uint32_t other = 2000;

// An address as the kernel prints it: 32-bit words in the machine's order, 8 hex digits each.
std::string kernelHex(const char* text, bool ipv6) {
  // Sixteen bytes hold either family; inet_pton fills the first four for IPv4, in network order.
  unsigned char bytes[16] = {};
  ::inet_pton(ipv6 ? AF_INET6 : AF_INET, text, bytes);
  std::string hex;
  for (int word = 0; word < (ipv6 ? 4 : 1); ++word) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes + word * 4, 4);
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", value);
    hex += digits;
  }
  return hex;
}

// One table line: a socket on `address`:`port` in `state` ("0A" listens) made by `uid`.
std::string line(const char* address, bool ipv6, int port, std::uint32_t uid,
                 const char* state = "0A") {
  // Four hex digits and the terminator, enough for any 16-bit port: 11434 prints as 2CAA.
  char portHex[5];
  std::snprintf(portHex, sizeof portHex, "%04X", port);
  // The remote side is the family's zero address with port 0, as a listening socket has no peer.
  // The uid is the eighth field between spaces although it is the tenth heading, because the queue
  // pair and the timer pair are each joined by a colon.
  return "   0: " + kernelHex(address, ipv6) + ":" + portHex + " " +
         kernelHex(ipv6 ? "::" : "0.0.0.0", ipv6) + ":0000 " + state +
         " 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) +
         "        0 4242 1 0000000000000000 100 0 0 10 0\n";
}

// Put before every table that is parsed here, so a case with empty text still hands over a table
// with a heading and no sockets.
const std::string header =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n";

// A listener of another account decides the answer even when the user's own listens beside it,
// since either might take the connection. Binding to every address counts as well as binding to
// the exact one.
TEST(LoopbackListenersTests, AnotherAccountsListenerOnThePortIsFoundWhereverItBinds) {
  const struct {
    const char* name;
    std::string tcp;
    std::string tcp6;
    const char* host;
    Owner expected;
  } cases[] = {
      {"the user's own server", line("127.0.0.1", false, 11434, user), "", "127.0.0.1",
       Owner::thisUser},
      {"root's system service on every address", line("0.0.0.0", false, 11434, 0), "", "localhost",
       Owner::thisUser},
      {"a system service's own account", line("127.0.0.1", false, 11434, 998), "", "127.0.0.1",
       Owner::thisUser},
      {"a service of systemd's dynamic users", line("127.0.0.1", false, 11434, 61184), "",
       "127.0.0.1", Owner::thisUser},
      {"nobody, whom any sandbox may run as", line("127.0.0.1", false, 11434, 65534), "",
       "127.0.0.1", Owner::anotherUser},
      {"another account on the address", line("127.0.0.1", false, 11434, other), "", "127.0.0.1",
       Owner::anotherUser},
      {"another account on every IPv4 address", line("0.0.0.0", false, 11434, other), "",
       "localhost", Owner::anotherUser},
      {"another account on every IPv6 address, which takes IPv4 too", "",
       line("::", true, 11434, other), "127.0.0.1", Owner::anotherUser},
      {"another account on the mapped address", "", line("::ffff:127.0.0.1", true, 11434, other),
       "127.0.0.1", Owner::anotherUser},
      {"another account beside the user's own",
       line("127.0.0.1", false, 11434, user) + line("0.0.0.0", false, 11434, other), "",
       "127.0.0.1", Owner::anotherUser},
      {"the user's own on IPv6 loopback", "", line("::1", true, 11434, user), "[::1]",
       Owner::thisUser},
      {"another account on another loopback address", line("127.0.0.2", false, 11434, other), "",
       "127.0.0.1", Owner::nobody},
      {"another account on another port", line("127.0.0.1", false, 8080, other), "", "127.0.0.1",
       Owner::nobody},
      {"another account's connection, not a listener", line("127.0.0.1", false, 11434, other, "01"),
       "", "127.0.0.1", Owner::nobody},
      {"a host that is not a loopback one", line("0.0.0.0", false, 11434, other), "", "example.org",
       Owner::notLoopback},
  };
  for (const auto& testCase : cases) {
    // The flag tells parse whether the table holds IPv6 addresses.
    std::vector<LoopbackListeners::Listener> listeners =
        LoopbackListeners::parse(header + testCase.tcp, false);
    // The lists are joined because a socket in the IPv6 table, bound to :: or to a mapped address,
    // can take IPv4 connections; the IPv4 list alone would miss it.
    for (const auto& listener : LoopbackListeners::parse(header + testCase.tcp6, true)) {
      listeners.push_back(listener);
    }
    EXPECT_EQ(LoopbackListeners::ownerOf(testCase.host, 11434, user, listeners), testCase.expected)
        << testCase.name;
  }
}

TEST(LoopbackListenersTests, AListenerOfThisProcessIsReadFromTheKernelsTable) {
  const testing::ListeningSocket server;
  const std::uint16_t port = server.port;
  // Without a folder argument the lookup uses the running system's tables, so the server has to
  // stay open until here.
  EXPECT_EQ(LoopbackListeners::ownerOf("127.0.0.1", port, ::getuid()), Owner::thisUser);

  // Tables that cannot be read vouch for nothing, and a kernel without IPv6 has no tcp6 table.
  const testing::TemporaryDirectory empty;
  EXPECT_EQ(LoopbackListeners::ownerOf("127.0.0.1", port, ::getuid(), empty.path()),
            Owner::unknown);
  // The host is judged even where no table can be read: this one is notLoopback, not unknown.
  EXPECT_EQ(LoopbackListeners::ownerOf("example.org", port, ::getuid(), empty.path()),
            Owner::notLoopback);
  const testing::TemporaryDirectory withoutIPv6;
  // Only net/tcp exists in this folder. The missing net/tcp6 must not turn the answer into
  // unknown.
  withoutIPv6.writeFile("net/tcp", header + line("127.0.0.1", false, port, other));
  EXPECT_EQ(LoopbackListeners::ownerOf("localhost", port, ::getuid(), withoutIPv6.path()),
            Owner::anotherUser);
}

// Every spelling that the HTTP client connects to a loopback address is read as that address, so
// another account's listener is found however the host is written; other hosts are no loopback
// ones, whatever they look like.
TEST(LoopbackListenersTests, EverySpellingOfALoopbackHostReachesTheListenersOfItsAddress) {
  std::vector<LoopbackListeners::Listener> listeners = LoopbackListeners::parse(
      header + line("127.0.0.1", false, 11434, other) + line("127.0.0.8", false, 11434, other),
      false);
  for (const auto& listener :
       LoopbackListeners::parse(header + line("::1", true, 11434, other), true)) {
    listeners.push_back(listener);
  }
  const struct {
    const char* host;
    Owner expected;
  } cases[] = {
      {"127.000.000.001", Owner::anotherUser},
      {"127.1", Owner::anotherUser},
      {"0x7f.0.0.1", Owner::anotherUser},
      {"0x7F000001", Owner::anotherUser},
      {"2130706433", Owner::anotherUser},
      {"0177.0.0.1", Owner::anotherUser},
      {"127.0.0.010", Owner::anotherUser},  // octal: 127.0.0.8
      {"127.0.0.1.", Owner::anotherUser},
      {"LOCALHOST", Owner::anotherUser},
      {"localhost.", Owner::anotherUser},
      {"models.localhost", Owner::anotherUser},
      {"0.0.0.0", Owner::anotherUser},
      {"0", Owner::anotherUser},
      {"[::]", Owner::anotherUser},
      {"::", Owner::anotherUser},
      {"[0:0:0:0:0:0:0:1]", Owner::anotherUser},
      {"[::ffff:127.0.0.1]", Owner::anotherUser},
      {"[::FFFF:7f00:8]", Owner::anotherUser},
      {"127.0.0.10", Owner::nobody},
      {"127.0.0.256", Owner::notLoopback},
      {"128.0.0.1", Owner::notLoopback},
      {"[::ffff:10.0.0.1]", Owner::notLoopback},
      {"[::2]", Owner::notLoopback},
      {"localhost.example.org", Owner::notLoopback},
      {"notlocalhost", Owner::notLoopback},
      {"", Owner::notLoopback},
  };
  for (const auto& [host, expected] : cases) {
    EXPECT_EQ(LoopbackListeners::ownerOf(host, 11434, user, listeners), expected) << host;
  }
}

}  // namespace
}  // namespace corvane

// The verdict on a local endpoint reads its host as the HTTP client does, so the user's own server
// is found however its address is written, and a port where nothing listens or tables that cannot
// be read are told apart from a server of the user's.
#include <string>

#include <gtest/gtest.h>

#include <TestSupport/ListeningSocket.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/LocalServerOwner.hpp"

namespace corvane {
namespace {

using LocalServerOwner::Verdict;

TEST(LocalServerOwnerTests, TheUsersOwnServerIsFoundHoweverItsAddressIsWritten) {
  const testing::ListeningSocket listener;
  const std::string port = std::to_string(listener.port);
  for (const std::string host :
       {"127.0.0.1", "127.1", "0x7f.0.0.1", "2130706433", "127.000.000.001", "127.0.0.1.",
        "localhost", "LOCALHOST.", "models.localhost", "0.0.0.0", "[::ffff:127.0.0.1]"}) {
    EXPECT_EQ(LocalServerOwner::of("http://" + host + ":" + port + "/api/tags"), Verdict::own)
        << host;
  }
}

TEST(LocalServerOwnerTests, AnEmptyPortUnreadableTablesAndRemoteHostsAreToldApart) {
  const testing::ListeningSocket listener;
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

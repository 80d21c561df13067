// Two connected ends of a stream socket, as the helper and the application hold them; the peer
// of either end is this process.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane::testing {

struct SocketPair {
  UniqueFd helper;
  UniqueFd application;

  SocketPair() {
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    helper.reset(ends[0]);
    application.reset(ends[1]);
  }
};

}  // namespace corvane::testing

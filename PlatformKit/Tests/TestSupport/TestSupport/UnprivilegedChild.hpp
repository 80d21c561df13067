// Runs a check in a forked child that has dropped to the unprivileged user 65534, because tests
// run as root in CI and root passes every permission check.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace corvane::testing {

struct UnprivilegedChild {
  static constexpr uid_t uid = 65534;
  static constexpr gid_t gid = 65534;

  // Runs `body` as uid/gid 65534 (or as the current user when that is already not root). The body
  // returns an empty text on success or a description of what failed.
  static ::testing::AssertionResult run(const std::function<std::string()>& body);
};

}  // namespace corvane::testing

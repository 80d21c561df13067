// Runs a check in a forked child that has dropped to the unprivileged user 65534, because tests
// run as root in CI and root passes every permission check.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <TestSupport/ForkedCheck.hpp>

namespace corvane::testing {

struct UnprivilegedChild {
  static constexpr uid_t uid = 65534;
  static constexpr gid_t gid = 65534;

  // Runs `body` as uid/gid 65534 (or as the current user when that is already not root). The body
  // returns an empty text on success or a description of what failed.
  static ::testing::AssertionResult run(const std::function<std::string()>& body);

  // The same child forked (and dropped) now and run later: one that a test makes before it
  // starts threads (see PreparedForkedCheck).
  class Prepared {
   public:
    explicit Prepared(const std::function<std::string()>& body);
    // Runs `body` and waits for it; once.
    [[nodiscard]] ::testing::AssertionResult run();

   private:
    PreparedForkedCheck check_;
  };
};

}  // namespace corvane::testing

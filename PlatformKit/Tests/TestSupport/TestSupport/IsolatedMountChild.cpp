/*
 * Runs a test body in a forked child that first moves into a private mount namespace, and turns
 * the outcome into a gtest result: skipped, passed or failed. The mount helpers are meant to be
 * called from within that body, and return their error as text because the body reports failure
 * that way.
 */
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <unistd.h>

#include <sys/mount.h>

#include <TestSupport/ForkedCheck.hpp>
#include <TestSupport/IsolatedMountChild.hpp>

namespace corvane::testing {
namespace {

// Reads errno, so call it directly after the system call that failed.
std::string failure(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

::testing::AssertionResult IsolatedMountChild::run(const std::function<std::string()>& body) {
  const auto skipped = [](std::string_view reason) {
    // GTEST_SKIP expands to a bare return, which only compiles in a function returning void; the
    // inner lambda provides one, so the outer can still return a result.
    [&] { GTEST_SKIP() << reason; }();
    return ::testing::AssertionSuccess();
  };
  if (::geteuid() != 0) {
    return skipped("needs root for a private mount namespace");
  }
  const ForkedCheckResult result = runForkedCheck(
      []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) {
          return failure("unshare");
        }
        // Nothing mounted from here on may reach the machine's own namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
          return failure("make mounts private");
        }
        return {};
      },
      body);
  if (result.setUpFailed) {
    // A failed set-up means the machine forbids the namespace, so it skips; only a failing body
    // fails the test.
    return skipped("no private mount namespace here: " + result.report);
  }
  if (result.passed) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "isolated mount child: " << result.report;
}

std::string IsolatedMountChild::mountTemporaryFileSystem(std::string_view folder) {
  const std::string target(folder);
  if (::mount("corvane-test", target.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") != 0) {
    return failure("mount tmpfs at " + target);
  }
  return {};
}

std::string IsolatedMountChild::bind(std::string_view source, std::string_view folder) {
  const std::string from(source);
  const std::string target(folder);
  if (::mount(from.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return failure("bind " + from + " at " + target);
  }
  return {};
}

}  // namespace corvane::testing

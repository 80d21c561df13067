/*
 * Runs a test body in a forked child whose set-up step gives up root, and reports a failed drop as
 * a test failure, not a skip.
 */
#include <grp.h>
#include <unistd.h>

#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane::testing {
namespace {

std::string dropPrivileges() {
  if (::geteuid() != 0) {
    return {};
  }
  const gid_t groups[] = {UnprivilegedChild::gid};
  // The order matters: once the user ID is no longer root, the process may not change its groups.
  // Setting real, effective and saved IDs together leaves no root ID to switch back to.
  if (::setgroups(1, groups) != 0 ||
      ::setresgid(UnprivilegedChild::gid, UnprivilegedChild::gid, UnprivilegedChild::gid) != 0 ||
      ::setresuid(UnprivilegedChild::uid, UnprivilegedChild::uid, UnprivilegedChild::uid) != 0) {
    return "cannot drop to the unprivileged user";
  }
  return {};
}

}  // namespace

::testing::AssertionResult UnprivilegedChild::run(const std::function<std::string()>& body) {
  // The temporary lives until run has returned, so the child is forked and collected within this
  // one statement.
  return Prepared(body).run();
}

UnprivilegedChild::Prepared::Prepared(const std::function<std::string()>& body)
    : check_(dropPrivileges, body) {}

::testing::AssertionResult UnprivilegedChild::Prepared::run() {
  const ForkedCheckResult result = check_.run();
  if (result.passed) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "unprivileged child: " << result.report;
}

}  // namespace corvane::testing

#include <grp.h>
#include <unistd.h>

#include <TestSupport/ForkedCheck.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane::testing {

::testing::AssertionResult UnprivilegedChild::run(const std::function<std::string()>& body) {
  const ForkedCheckResult result = runForkedCheck(
      []() -> std::string {
        if (::geteuid() != 0) {
          return {};
        }
        const gid_t groups[] = {gid};
        if (::setgroups(1, groups) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
          return "cannot drop to the unprivileged user";
        }
        return {};
      },
      body);
  if (result.passed) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "unprivileged child: " << result.report;
}

}  // namespace corvane::testing

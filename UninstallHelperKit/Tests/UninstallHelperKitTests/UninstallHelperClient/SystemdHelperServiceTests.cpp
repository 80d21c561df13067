// The helper's registration as systemctl reports and changes it, against a fake systemctl.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <UninstallHelperClient/SystemdHelperService.hpp>

#include "ClientFixtures.hpp"

namespace corvane {
namespace {

using ServiceStatus = HelperService::Status;

// Neither the exit code nor a single word is enough: the mapping takes the exit code, the output
// and the error text together.
TEST(SystemdHelperServiceTests, IsEnabledOutputsMapToStatuses) {
  struct Case {
    int exitCode;
    const char* output;
    const char* errors;
    ServiceStatus status;
  };
  // Exit code 0 also comes with "static" and "enabled-runtime", which do not count as enabled. Two
  // errors end in "No such file or directory", but only the one about the unit file state means
  // the unit is not found; a failed bus connection is another status.
  const std::vector<Case> cases = {
      {0, "enabled\n", "", ServiceStatus::enabled},
      {1, "disabled\n", "", ServiceStatus::notRegistered},
      {1, "not-found\n", "", ServiceStatus::notFound},
      {1, "", "Failed to get unit file state for x.socket: No such file or directory\n",
       ServiceStatus::notFound},
      {1, "masked\n", "", ServiceStatus::other},
      {0, "static\n", "", ServiceStatus::other},
      {0, "enabled-runtime\n", "", ServiceStatus::other},
      {1, "", "Failed to connect to bus: No such file or directory\n", ServiceStatus::other},
      {1, "", "Access denied\n", ServiceStatus::other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemdHelperService::statusFromIsEnabled(c.exitCode, c.output, c.errors), c.status)
        << c.output << c.errors;
  }
}

TEST(SystemdHelperServiceTests, TheSocketUnitIsReadAndSwitchedWithSystemctl) {
  const testing::FakeSystemctl systemctl;
  // The service is given its bare name; the recorded calls below show that ".socket" is added.
  const HelperService service = SystemdHelperService::service(systemctl.path(), "example.helper");
  const std::vector<std::pair<const char*, ServiceStatus>> states = {
      {"enabled", ServiceStatus::enabled},
      {"disabled", ServiceStatus::notRegistered},
      {"missing", ServiceStatus::notFound},
      {"masked", ServiceStatus::other}};
  for (const auto& [state, status] : states) {
    systemctl.setState(state);
    EXPECT_EQ(service.status(), status) << state;
  }
  // Drops the status reads of the loop above, so that the list below holds just the calls from
  // here on.
  systemctl.clearCalls();
  EXPECT_TRUE(service.registerService().hasValue());
  // The fake remembers the change, so this reads the state that `enable` left behind.
  EXPECT_EQ(service.status(), ServiceStatus::enabled);
  EXPECT_TRUE(service.unregisterService().hasValue());
  // `--now` makes systemctl start or stop the socket along with enabling or disabling it.
  EXPECT_EQ(systemctl.calls(), (std::vector<std::string>{"enable --now example.helper.socket",
                                                         "is-enabled example.helper.socket",
                                                         "disable --now example.helper.socket"}));

  // A program that does not exist must not look like a missing unit: the status is `other`, not
  // `notFound`.
  const HelperService missing = SystemdHelperService::service("/nonexistent/systemctl", "x");
  EXPECT_EQ(missing.status(), ServiceStatus::other);
  const HelperService::Outcome failed = missing.registerService();
  ASSERT_FALSE(failed.hasValue());
  // A command that could not be run is returned as an error under the same domain name, not
  // thrown.
  EXPECT_EQ(failed.error().domain, "systemctl");
}

}  // namespace
}  // namespace corvane

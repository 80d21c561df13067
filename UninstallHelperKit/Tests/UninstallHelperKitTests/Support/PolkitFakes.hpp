// Fake polkit commands for the helper's tests: a pkaction that prints an action's definition and
// a pkcheck whose exit status (or other end) a test chooses, as scripts the process runner runs.
#pragma once

#include <string>
#include <string_view>

#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperIPC/UninstallHelperAuthorization.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>

namespace corvane::testing {

// What pkaction --verbose prints for `action` with the three implicit authorizations.
[[nodiscard]] std::string pkactionOutput(std::string_view action, std::string_view any = "no",
                                         std::string_view inactive = "no",
                                         std::string_view active = "auth_admin");

class PolkitFakes {
 public:
  // Scripts in a folder of their own; pkaction prints the expected definition of `endpoint`'s
  // action and pkcheck grants.
  explicit PolkitFakes(const UninstallHelperEndpoint& endpoint);

  // pkaction prints `output` and exits with `status`.
  void setDefinition(std::string_view output, int status = 0) const;
  // pkcheck runs `body`, a shell fragment ("exit 1", "kill -TERM $$", "sleep 5").
  void setCheck(std::string_view body) const;
  // The arguments of pkcheck's last run, one a line.
  [[nodiscard]] std::string lastCheckArguments() const;

  // Tools that run these scripts through the process runner.
  [[nodiscard]] UninstallHelperAuthorization::Tools tools() const;

 private:
  TemporaryDirectory folder_;
};

}  // namespace corvane::testing

// The helper client's fixtures of these tests alone: a fake pkaction.
#pragma once

#include <string>

#include <HelperClientTestSupport/InstallationFixtures.hpp>

#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>

namespace corvane::testing {

// A pkaction script that prints the expected definition of `endpoint`'s action, in a folder the
// unprivileged user may use.
class FakePkaction {
 public:
  explicit FakePkaction(const UninstallHelperEndpoint& endpoint);
  [[nodiscard]] std::string path() const { return folder_ / "pkaction"; }

 private:
  TemporaryDirectory folder_;
};

}  // namespace corvane::testing

// Fixtures of the tests of the helper's client, in the helper's tests and the application's: an
// installation as `cmake --install` lays it out and a fake systemctl whose unit state lies in a
// file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>

namespace corvane::testing {

// Writes below `root` the socket and service units of `endpoint` naming `root`'s helper, and the
// helper, a small executable script (mode 0755).
void writeInstallation(const std::string& root, const UninstallHelperEndpoint& endpoint);

// A systemctl script: "is-enabled" prints the state file ("enabled" exits 0, anything else 1;
// "missing" prints the error systemctl gives for a unit it does not know), "enable" and
// "disable" write "enabled" and "disabled". While the gate file exists "is-enabled" waits. Every
// call's arguments are appended to the calls file. Everything lies in a folder the unprivileged
// user may use.
class FakeSystemctl {
 public:
  FakeSystemctl();

  [[nodiscard]] std::string path() const { return folder_ / "systemctl"; }
  void setState(std::string_view state) const;
  [[nodiscard]] std::string state() const;
  // Each call's arguments, one entry a call.
  [[nodiscard]] std::vector<std::string> calls() const;
  void clearCalls() const;
  void closeGate() const;
  void openGate() const;

 private:
  TemporaryDirectory folder_;
};

}  // namespace corvane::testing

// The helper as `cmake --install` puts it below a prefix: the program, the socket and service
// units that name it and its socket, and the polkit action the helper checks for.
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

#include "HelperFixtures.hpp"

namespace corvane {
namespace {

constexpr const char* systemdAnalyze = "/usr/bin/systemd-analyze";

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The lines of `path` that begin with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& path, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : linesOf(path)) {
    if (line.starts_with(prefix)) {
      found.push_back(line);
    }
  }
  return found;
}

TEST(HelperInstallTests, AnInstallBelowAPrefixHasUnitsThatStartItsHelperOnItsSocket) {
  const testing::TemporaryDirectory destination;
  const auto installed = testing::runCommand(
      {CORVANE_CMAKE_COMMAND, "--install", CORVANE_BUILD_DIR, "--prefix", "/usr/local"},
      {"DESTDIR=" + destination.path(), "PATH=/usr/bin:/bin"});
  ASSERT_EQ(installed.status, 0) << installed.output;

  const UninstallHelperEndpoint endpoint =
      UninstallHelperTrust::current(UninstallHelperTrust::Role::helper);
  const std::string prefix = destination / "usr/local";
  struct stat helper {};
  ASSERT_EQ(::stat((prefix + "/libexec/corvane-uninstall-helper").c_str(), &helper), 0);
  EXPECT_EQ(helper.st_mode & 07777, 0755u);

  const std::string units = prefix + "/lib/systemd/system/" + endpoint.serviceName;
  EXPECT_EQ(linesStartingWith(units + ".socket", "ListenStream="),
            std::vector<std::string>{"ListenStream=" + endpoint.socketPath()});
  EXPECT_EQ(linesStartingWith(units + ".socket", "WantedBy="),
            std::vector<std::string>{"WantedBy=sockets.target"});
  // One command line, the helper as installed; it runs as root.
  EXPECT_EQ(linesStartingWith(units + ".service", "Exec"),
            std::vector<std::string>{"ExecStart=/usr/local/libexec/corvane-uninstall-helper"});
  EXPECT_EQ(linesStartingWith(units + ".service", "User="), std::vector<std::string>{"User=root"});
  // Every local user may connect; polkit decides who may move.
  EXPECT_EQ(linesStartingWith(units + ".socket", "SocketMode="),
            std::vector<std::string>{"SocketMode=0666"});

  // The root service runs confined: systemd's own reading of the unit rates its exposure 5.0 or
  // better out of 10 (an unconfined root service rates 9.6), and it knows every setting.
  if (::access(systemdAnalyze, X_OK) == 0) {
    const auto rated =
        testing::runCommand({systemdAnalyze, "security", "--offline=yes", "--threshold=50",
                             "--root=" + destination.path(), endpoint.serviceName + ".service"});
    EXPECT_EQ(rated.status, 0) << rated.output;
    EXPECT_EQ(rated.output.find("ignoring"), std::string::npos) << rated.output;
  }

  // polkit reads its actions from /usr/share whatever the prefix.
  const std::string policy =
      destination / ("usr/share/polkit-1/actions/" + endpoint.serviceName + ".policy");
  const auto valid = testing::runCommand({"/usr/bin/xmllint", "--noout", policy});
  EXPECT_EQ(valid.status, 0) << valid.output;
  EXPECT_EQ(
      linesStartingWith(policy, "  <action id="),
      std::vector<std::string>{"  <action id=\"" + endpoint.authorizationRightName() + "\">"});
}

}  // namespace
}  // namespace corvane

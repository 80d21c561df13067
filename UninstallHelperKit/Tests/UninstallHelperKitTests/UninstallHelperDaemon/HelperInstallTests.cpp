// The helper as `cmake --install` puts it below a prefix: the program, the socket and service
// units that name it and its socket, and the polkit action the helper checks for.
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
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

// The build installed below a folder of the test's own with the prefix /usr/local.
class HelperInstallTests : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto installed = testing::runCommand(
        {CORVANE_CMAKE_COMMAND, "--install", CORVANE_BUILD_DIR, "--prefix", "/usr/local"},
        {"DESTDIR=" + destination.path(), "PATH=/usr/bin:/bin"});
    ASSERT_EQ(installed.status, 0) << installed.output;
  }

  const testing::TemporaryDirectory destination;
  const UninstallHelperEndpoint endpoint =
      UninstallHelperTrust::current(UninstallHelperTrust::Role::helper);
  const std::string prefix = destination / "usr/local";
  // The units' paths without ".socket" or ".service".
  const std::string units = prefix + "/lib/systemd/system/" + endpoint.serviceName;
};

TEST_F(HelperInstallTests, AnInstallBelowAPrefixHasUnitsThatStartItsHelperOnItsSocket) {
  struct stat helper {};
  ASSERT_EQ(::stat((prefix + "/libexec/corvane-uninstall-helper").c_str(), &helper), 0);
  EXPECT_EQ(helper.st_mode & 07777, 0755u);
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

  // polkit reads its actions from /usr/share whatever the prefix.
  const std::string policy =
      destination / ("usr/share/polkit-1/actions/" + endpoint.serviceName + ".policy");
  const auto valid = testing::runCommand({"/usr/bin/xmllint", "--noout", policy});
  EXPECT_EQ(valid.status, 0) << valid.output;
  EXPECT_EQ(
      linesStartingWith(policy, "  <action id="),
      std::vector<std::string>{"  <action id=\"" + endpoint.authorizationRightName() + "\">"});
}

// The root service runs confined, and the application folders and the homes stay on the root file
// system's one mount: a move into the Trash is a rename, which a writable mount of their own would
// turn into a move across mounts that the kernel refuses. So the unit names the trees the helper
// never writes instead, and no setting gives a folder a mount of its own that it can write.
TEST_F(HelperInstallTests, TheHelpersServiceRunsConfinedWithTheRootFileSystemInOnePiece) {
  const std::string service = units + ".service";

  const std::pair<const char*, const char*> settings[] = {
      {"TasksMax", "64"},
      {"MemoryMax", "256M"},
      {"NoNewPrivileges", "yes"},
      {"CapabilityBoundingSet", "CAP_CHOWN CAP_DAC_OVERRIDE CAP_FOWNER CAP_SYS_PTRACE"},
      {"PrivateNetwork", "yes"},
      {"RestrictAddressFamilies", "AF_UNIX"},
      {"ProtectSystem", "full"},
      {"ReadOnlyPaths", "/var /run -/srv -/mnt -/media"},
      {"InaccessiblePaths", "-/root"},
      {"StateDirectory", endpoint.serviceName.c_str()},
      {"PrivateTmp", "yes"},
      {"PrivateDevices", "yes"},
      {"ProtectKernelTunables", "yes"},
      {"ProtectControlGroups", "yes"},
      {"RestrictNamespaces", "yes"},
      {"RestrictSUIDSGID", "yes"},
      {"MemoryDenyWriteExecute", "yes"},
      {"SystemCallArchitectures", "native"},
      {"SystemCallFilter", "@system-service"},
  };
  for (const auto& [key, value] : settings) {
    EXPECT_EQ(linesStartingWith(service, std::string(key) + "="),
              std::vector<std::string>{std::string(key) + "=" + value});
  }
  for (const char* key :
       {"ReadWritePaths=", "BindPaths=", "TemporaryFileSystem=", "ProtectHome="}) {
    EXPECT_EQ(linesStartingWith(service, key), std::vector<std::string>{}) << key;
  }

  if (::access(systemdAnalyze, X_OK) != 0) {
    return;
  }
  // systemd's own reading of the unit rates its exposure 2.5 or better out of 10 (an unconfined
  // root service rates 9.6), and it knows every setting.
  const auto rated =
      testing::runCommand({systemdAnalyze, "security", "--offline=yes", "--threshold=25",
                           "--root=" + destination.path(), endpoint.serviceName + ".service"});
  EXPECT_EQ(rated.status, 0) << rated.output;
  EXPECT_EQ(rated.output.find("ignoring"), std::string::npos) << rated.output;
  // The units verify as they would once installed: the service names the program where it is.
  const testing::TemporaryDirectory verified;
  std::ofstream copy(verified / (endpoint.serviceName + ".service"));
  for (const std::string& line : linesOf(service)) {
    copy << (line.starts_with("ExecStart=")
                 ? "ExecStart=" + prefix + "/libexec/corvane-uninstall-helper"
                 : line)
         << "\n";
  }
  copy.close();
  std::ofstream(verified / (endpoint.serviceName + ".socket"))
      << std::ifstream(units + ".socket").rdbuf();
  const auto checked =
      testing::runCommand({systemdAnalyze, "verify", verified / (endpoint.serviceName + ".socket"),
                           verified / (endpoint.serviceName + ".service")},
                          {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output, "");
}

}  // namespace
}  // namespace corvane

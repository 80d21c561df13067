// A fixture machine for the command-line tool inventory: a home folder, a system root and a folder
// of fake commands ("brew", "uv", "launchctl", "systemctl", a "which" that only searches that
// folder and a login shell that runs its command line with only that folder on the search path),
// so nothing of the real machine is listed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <CleanupKit/CliTools/MutableTool.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {

class CliFakeMachine {
 public:
  CliFakeMachine() : CliFakeMachine(testing::TemporaryDirectory()) {}
  explicit CliFakeMachine(testing::TemporaryDirectory folder) : root(std::move(folder)) {
    home = root.makeFolder("home");
    commands = root.makeFolder("commands");
    environment.context = PlatformContext::forHome(home, root.makeFolder("system"));
    environment.whichPath = script("which", "[ -x \"" + commands + "/$1\" ] && { echo \"" +
                                                commands + "/$1\"; exit 0; }\nexit 1\n");
    setLoginShellSetup({});
    environment.launchctlPath = root / "absent/launchctl";
    // A service manager that answers with nothing running.
    environment.systemctlPath = script("systemctl", "exit 0\n");
  }

  // Writes an executable shell script named `name` into the fake commands folder.
  std::string script(std::string_view name, std::string_view body) const {
    return root.writeFile("commands/" + std::string(name), "#!/bin/sh\n" + std::string(body), 0755);
  }

  // Replaces the login shell with one that first runs `setup` (exports, PATH additions).
  void setLoginShellSetup(const std::string& setup) {
    environment.loginShellPath =
        root.writeFile("shell/fake-login-shell",
                       "#!/bin/sh\n[ \"$1\" = \"-lc\" ] || exit 64\nPATH=\"" + commands +
                           "\"\nexport PATH\n" + setup + "exec /bin/sh -c \"$2\"\n",
                       0755);
  }

  // A path under the home folder.
  [[nodiscard]] std::string inHome(std::string_view relative) const {
    return home + "/" + std::string(relative);
  }

  testing::TemporaryDirectory root;
  std::string home;
  std::string commands;
  CliToolEnvironment environment;
};

// A working record with the fields that the merge and attach tests vary.
inline CliToolInventory::MutableTool makeRecord(CliToolChannel channel, std::string packageId,
                                                std::string displayName = {}) {
  CliToolInventory::MutableTool record;
  record.id = std::string(rawValue(channel)) + ":" + packageId;
  record.displayName = displayName.empty() ? packageId : std::move(displayName);
  record.channel = channel;
  record.packageId = std::move(packageId);
  return record;
}

// The ids of `records`, in their order.
inline std::vector<std::string> ids(const std::vector<CliToolInventory::MutableTool>& records) {
  std::vector<std::string> result;
  for (const CliToolInventory::MutableTool& record : records) {
    result.push_back(record.id);
  }
  return result;
}

}  // namespace corvane

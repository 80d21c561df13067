// The client in an unprivileged process moves an application through the helper daemon (running
// as root in this test) into its user's Trash, with fake systemctl and polkit commands, over an
// installation whose folders only root may write, as below /usr.
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/UnprivilegedChild.hpp>
#include <UninstallHelperClient/UninstallHelperClient.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>
#include <UninstallHelperIPC/ProcessCommandRunner.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

#include "ClientFixtures.hpp"
#include "DaemonHarness.hpp"
#include "HelperFixtures.hpp"

namespace corvane {
namespace {

// The fixture's folder of application folders outside any package.
std::string optOf(const testing::MoveFixture& fixture) {
  return fixture.root() / "opt";
}

// What the unprivileged client's move of `path` ends in: "moved" or what failed.
std::string moveAsClient(const testing::MoveFixture& fixture, const std::string& socketPath,
                         const std::string& root, const testing::FakeSystemctl& systemctl,
                         const testing::FakePkaction& pkaction, const std::string& path) {
  NotificationCenter notifications;
  UserDefaults defaults(fixture.home() + "/defaults.json", notifications);
  UninstallHelperClient client(UninstallHelperClient::Settings{
      .installationRoot = root,
      .applicationsFolder = fixture.applications(),
      .unpackagedApplicationsFolder = optOf(fixture),
      .socketPath = socketPath,
      .systemctlPath = systemctl.path(),
      .authorizationTools = {.pkactionPath = pkaction.path(), .runner = processCommandRunner()},
      .defaults = &defaults,
      .userHome = [home = fixture.home()] { return std::optional(home); },
      .validateHelper = UninstallHelperTrust::validateBundledHelper,
      .retryDelaysMs = {0, 0, 0},
  });
  const CoreExpected<UninstallRequest> request = UninstallEngine::captureRequest(path);
  if (!request) {
    return "no request: " + request.error().code;
  }
  const auto moved = client.move(*request, {});
  if (!moved) {
    if (const auto* failure = std::get_if<UninstallHelperFailure>(&moved.error())) {
      return failure->code;
    }
    return "another error";
  }
  if (moved->disposition != UninstallResult::Disposition::moved) {
    return std::string(rawValue(moved->disposition)) + " " + moved->reason.value_or("");
  }
  // The client registered the build it found and no dialog was needed.
  return systemctl.state() == "enabled" ? "moved" : "moved, but the helper is " + systemctl.state();
}

// A root-owned folder to cover with a private file system for the fixture: the first that does not
// hold this test program, since the helper reads the client's program through its path.
std::string fixtureRoot() {
  const std::string program = ProcFs::executablePath("/proc", ::getpid()).value_or("");
  for (const std::string folder : {"/tmp", "/mnt", "/srv", "/opt"}) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        !program.starts_with(folder + "/")) {
      return folder;
    }
  }
  return "/tmp";
}

// A bundle of the applications folder, and a folder of opt that no package owns (the helper
// reading the fixture's dpkg database), each reach the user's Trash as the user's own.
TEST(UninstallHelperClientEndToEndTests, AnUnprivilegedClientsApplicationReachesItsTrash) {
  for (const std::string name : {"Applications/Viewer.app", "opt/Toolbox"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(testing::IsolatedMountChild::run([&name]() -> std::string {
      const std::string fixtureFolder = fixtureRoot();
      if (std::string failed = testing::IsolatedMountChild::mountTemporaryFileSystem(fixtureFolder);
          !failed.empty()) {
        return failed;
      }
      ::chmod(fixtureFolder.c_str(), 0755);
      ::setenv("TMPDIR", fixtureFolder.c_str(), 1);
      const testing::MoveFixture fixture;
      fixture.addBundle("Viewer.app");
      testing::DaemonHarness harness(fixture);
      harness.moveUnpackagedFolders(fixture);
      fixture.root().makeFolder("opt/Toolbox/bin");
      const std::string root = fixtureFolder + "/install";
      ::mkdir(root.c_str(), 0755);
      testing::writeInstallation(root, harness.configuration.endpoint);
      const testing::FakeSystemctl systemctl;
      systemctl.setState("enabled");
      const testing::FakePkaction pkaction(harness.configuration.endpoint);

      // The client is forked before the daemon starts its threads.
      testing::UnprivilegedChild::Prepared client([&]() -> std::string {
        const std::string outcome = moveAsClient(fixture, harness.socketPath(), root, systemctl,
                                                 pkaction, fixture.root() / name);
        return outcome == "moved" ? "" : outcome;
      });
      harness.start();
      const ::testing::AssertionResult moved = client.run();
      harness.stop();
      if (!moved) {
        return moved.message();
      }
      const std::string leaf = name.substr(name.find('/') + 1);
      struct stat landed {};
      if (FileSystem::exists(fixture.root() / name) ||
          testing::entries(fixture.trashFiles()) != std::vector<std::string>{leaf} ||
          ::lstat((fixture.trashFiles() + "/" + leaf).c_str(), &landed) != 0 ||
          landed.st_uid != testing::MoveFixture::user) {
        return "the application is not the user's in the Trash";
      }
      return {};
    }));
  }
}

}  // namespace
}  // namespace corvane

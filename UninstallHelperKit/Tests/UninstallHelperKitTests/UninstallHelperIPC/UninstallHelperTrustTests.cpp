/*
 * Checks the fixed names that tie a client to its helper, how the installation root is found from
 * a program's path, and which helper files are accepted. The last part is driven by a table: each
 * case gets a fresh installation, changes it in at most one respect and compares the resulting
 * failure code. It runs in a child with a mount of its own, so owners and modes can be arranged
 * without touching the real /tmp.
 */
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

namespace corvane {
namespace {

// The names are written out instead of being built from one another, so a change in the pattern
// shows up here. The two builds differ by the dev part in each name, which gives them separate
// sockets and authorization rights; v2 belongs to the right and the hello identity but not to the
// socket path.
TEST(UninstallHelperTrustTests, AReleasedAndADevelopmentBuildHaveEndpointsOfTheirOwn) {
  const UninstallHelperEndpoint released = UninstallHelperTrust::endpoint(false);
  EXPECT_EQ(released.serviceName, "zir.oruziru.rod.uninstall-helper");
  EXPECT_EQ(released.clientIdentifier, "zir.oruziru.rod");
  EXPECT_EQ(released.helperIdentifier, "zir.oruziru.rod.uninstall-helper");
  EXPECT_EQ(released.authorizationRightName(), "zir.oruziru.rod.uninstall.trash.v2");
  EXPECT_EQ(released.helloIdentity(), "zir.oruziru.rod.uninstall-helper:v2");
  EXPECT_EQ(released.socketPath(), "/run/zir.oruziru.rod.uninstall-helper.sock");

  const UninstallHelperEndpoint development = UninstallHelperTrust::endpoint(true);
  EXPECT_EQ(development.serviceName, "zir.oruziru.rod.dev.uninstall-helper");
  EXPECT_EQ(development.clientIdentifier, "zir.oruziru.rod.dev");
  EXPECT_EQ(development.authorizationRightName(), "zir.oruziru.rod.dev.uninstall.trash.v2");
  EXPECT_EQ(development.helloIdentity(), "zir.oruziru.rod.dev.uninstall-helper:v2");
  EXPECT_EQ(development.socketPath(), "/run/zir.oruziru.rod.dev.uninstall-helper.sock");

  // Both ends of this build agree.
  EXPECT_EQ(UninstallHelperTrust::current(UninstallHelperTrust::Role::client),
            UninstallHelperTrust::current(UninstallHelperTrust::Role::helper));
}

// The file name and the folder that holds it are dropped, so /usr/local/bin/corvane gives
// /usr/local. When nothing is left, as for /bin/corvane, the answer is / and not an empty path.
TEST(UninstallHelperTrustTests, TheInstallationRootLiesTwoLevelsAboveAProgram) {
  EXPECT_EQ(UninstallHelperTrust::installationRoot("/usr/libexec/corvane-uninstall-helper"),
            "/usr");
  EXPECT_EQ(UninstallHelperTrust::installationRoot("/usr/local/bin/corvane"), "/usr/local");
  EXPECT_EQ(UninstallHelperTrust::installationRoot("/bin/corvane"), "/");
}

// One installation below a root-owned folder that only root may write, as below /usr.
struct Installation {
  std::string root;
  std::string helper() const { return root + "/libexec/corvane-uninstall-helper"; }
};

struct BundledHelperCase {
  const char* name;
  std::function<void(const Installation&)> change;
  std::string expectedCode;  // empty: accepted
};

// An empty string means success and anything else is the reason for the failure, the same
// convention the child's callback uses for its report.
std::string makeInstallation(const Installation& installation) {
  if (!FileSystem::createDirectories(installation.root + "/libexec", 0755) ||
      !FileSystem::writeAtomically(installation.helper(), "#!/bin/sh\n", 0755)) {
    return "cannot write the installation";
  }
  return {};
}

TEST(UninstallHelperTrustTests, OnlyARootOwnedHelperThatNobodyElseCanChangeIsAccepted) {
  const std::vector<BundledHelperCase> cases = {
      {"as installed", [](const Installation&) {}, ""},
      {"a linked helper",
       [](const Installation& at) {
         ::rename(at.helper().c_str(), (at.root + "/real-helper").c_str());
         // The target is resolved from libexec, so it reaches the moved file one level up. The
         // link leads to the unchanged helper, and the refusal is for the link itself.
         [[maybe_unused]] int linked = ::symlink("../real-helper", at.helper().c_str());
       },
       "uninstall_helper_configuration_missing"},
      {"a linked folder on the way",
       [](const Installation& at) {
         ::rename((at.root + "/libexec").c_str(), (at.root + "/elsewhere").c_str());
         // This target is resolved from the root, where the renamed folder now lies, so the helper
         // can still be reached through the link.
         [[maybe_unused]] int linked = ::symlink("elsewhere", (at.root + "/libexec").c_str());
       },
       "uninstall_helper_configuration_missing"},
      {"missing", [](const Installation& at) { ::unlink(at.helper().c_str()); },
       "uninstall_helper_configuration_missing"},
      {"a folder in its place",
       [](const Installation& at) {
         ::unlink(at.helper().c_str());
         ::mkdir(at.helper().c_str(), 0755);
       },
       "uninstall_helper_configuration_missing"},
      {"not executable", [](const Installation& at) { ::chmod(at.helper().c_str(), 0644); },
       "uninstall_helper_signature_invalid"},
      {"not root's",
       [](const Installation& at) {
         // The mode stays 0755, so ownership is what causes the refusal.
         [[maybe_unused]] int r = ::chown(at.helper().c_str(), 65534, 65534);
       },
       "uninstall_helper_signature_invalid"},
      {"writable by its group", [](const Installation& at) { ::chmod(at.helper().c_str(), 0775); },
       "uninstall_helper_signature_invalid"},
      {"a group-writable folder above",
       [](const Installation& at) { ::chmod((at.root + "/libexec").c_str(), 0775); },
       "uninstall_helper_signature_invalid"},
      {"a folder above owned by another user",
       [](const Installation& at) {
         // The helper inside keeps its owner and mode; the folder holding it changes hands.
         [[maybe_unused]] int r = ::chown((at.root + "/libexec").c_str(), 65534, 65534);
       },
       "uninstall_helper_signature_invalid"},
      {"an others-writable folder higher up",
       [](const Installation& at) { ::chmod(at.root.c_str(), 0757); },
       "uninstall_helper_signature_invalid"},
  };
  // Below a private /tmp that only root may write, so the folders above are what an
  // installation below /usr has.
  EXPECT_TRUE(testing::IsolatedMountChild::run([&]() -> std::string {
    if (std::string failed = testing::IsolatedMountChild::mountTemporaryFileSystem("/tmp");
        !failed.empty()) {
      return failed;
    }
    ::chmod("/tmp", 0755);
    std::string report;
    int index = 0;
    for (const BundledHelperCase& testCase : cases) {
      // A folder per case keeps one case's changes out of the next. The numbers follow the table,
      // so install-0 is the unchanged installation. The linked root below points to it, so that
      // case has to stay first.
      const Installation installation{"/tmp/install-" + std::to_string(index++)};
      if (std::string failed = makeInstallation(installation); !failed.empty()) {
        return failed;
      }
      testCase.change(installation);
      const auto checked = UninstallHelperTrust::validateBundledHelper(installation.root);
      const std::string code = checked ? "" : checked.error().code;
      // A mismatch is added to the report and the loop goes on, so one run names all the failing
      // cases, while a failure to build an installation ends the run at once.
      if (code != testCase.expectedCode) {
        report += std::string(testCase.name) + ": \"" + code + "\" instead of \"" +
                  testCase.expectedCode + "\"; ";
      }
    }
    // The root itself may be reached through a link, as /usr/local may be.
    [[maybe_unused]] int linked = ::symlink("install-0", "/tmp/linked-root");
    // In the two linked cases of the table the link lies below the root; here it is the root's own
    // last component.
    if (!UninstallHelperTrust::validateBundledHelper("/tmp/linked-root")) {
      report += "a linked root is refused; ";
    }
    return report;
  }));
}

}  // namespace
}  // namespace corvane

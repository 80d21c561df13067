// Application folders outside any package (/opt/NAME): which ones the helper moves, decided by
// dpkg's own database (a package built with dpkg-deb and installed with dpkg into the fixture's
// database), and what it hands to the user in the Trash, emptied there by a real Trash client.
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <UninstallHelperCore/PackageOwnership.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>

#include "HelperFixtures.hpp"

namespace corvane {
namespace {

using testing::MoveFixture;
using testing::statusOf;
using Disposition = UninstallResult::Disposition;

constexpr const char* trashEmpty = "/usr/bin/trash-empty";

void writeFile(const std::string& path, mode_t mode) {
  ASSERT_TRUE(FileSystem::createDirectories(path.substr(0, path.rfind('/')), 0755).hasValue());
  ASSERT_TRUE(FileSystem::writeAtomically(path, "content\n", 0644).hasValue()) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// The move machine with "opt" beside the applications folder and a dpkg database in "dpkg" that
// holds one package, "fixture-tool", which owns "opt/Tool".
class UnpackagedMachine : public MoveFixture {
 public:
  UnpackagedMachine() {
    root().makeFolder("opt", 0755);
    installPackage();
  }

  [[nodiscard]] std::string opt() const { return root() / "opt"; }
  [[nodiscard]] std::string database() const { return root() / "dpkg"; }

  [[nodiscard]] TrustedUninstallContext unpackagedContext() const {
    TrustedUninstallContext context = this->context();
    context.unpackagedApplicationsDirectory = opt();
    context.packageDatabaseDirectory = database();
    return context;
  }

 private:
  // Builds the package with dpkg-deb and installs it with dpkg into the fixture's database,
  // logging into the fixture too; its file lands at its absolute place in the fixture.
  void installPackage() const {
    const std::string tree = root().makeFolder("package/tree");
    root().makeFolder("package/tree/DEBIAN", 0755);
    root().writeFile("package/tree/DEBIAN/control",
                     "Package: fixture-tool\nVersion: 1.0\nArchitecture: all\n"
                     "Maintainer: Fixture <fixture@example.org>\nDescription: fixture\n");
    writeFile(tree + opt() + "/Tool/bin/tool", 0755);
    for (const std::string folder : {"info", "updates"}) {
      root().makeFolder("dpkg/" + folder, 0755);
    }
    root().writeFile("dpkg/status", "");
    const std::string deb = root() / "package/fixture-tool.deb";
    const std::vector<std::string> environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                                                  "LANG=C.UTF-8"};
    const testing::CommandOutput built = testing::runCommand(
        {"/usr/bin/dpkg-deb", "--root-owner-group", "-b", tree, deb}, environment);
    ASSERT_EQ(built.status, 0) << built.output;
    const testing::CommandOutput installed =
        testing::runCommand({"/usr/bin/dpkg", "--admindir=" + database(), "--instdir=/",
                             "--log=" + root() / "package/dpkg.log", "-i", deb},
                            environment);
    ASSERT_EQ(installed.status, 0) << installed.output;
    ASSERT_TRUE(FileSystem::isDirectory(opt() + "/Tool/bin"));
  }
};

UninstallResult moveFolder(const std::string& path, const TrustedUninstallContext& context) {
  const CoreExpected<UninstallRequest> request = UninstallEngine::captureRequest(path);
  EXPECT_TRUE(request.hasValue()) << path;
  return UninstallEngine::moveToTrash(request.valueOr(UninstallRequest{}), context);
}

TEST(UninstallEngineUnpackagedTests, OnlyAnUnhiddenFolderDirectlyInOptThatNoPackageOwnsMoves) {
  struct Case {
    std::string name;
    // Makes what is asked for and answers its path.
    std::function<std::string(const UnpackagedMachine&)> prepare;
    // Changes the context; none: the machine's.
    std::function<void(const UnpackagedMachine&, TrustedUninstallContext&)> context;
    std::string reason;
  };
  const auto folder = [](std::string name) {
    return [name](const UnpackagedMachine& machine) {
      return machine.root().makeFolder("opt/" + name);
    };
  };
  const std::vector<Case> cases = {
      {"installed by a package",
       [](const UnpackagedMachine& machine) { return machine.opt() + "/Tool"; },
       {},
       "helper_package_owned"},
      {"hidden", folder(".cache"), {}, "helper_protected_application"},
      {"the product", folder("Corvane"), {}, "helper_protected_application"},
      {"in a sub-folder", folder("vendor/app"), {}, "helper_source_path_rejected"},
      {"a link to a folder",
       [](const UnpackagedMachine& machine) {
         return machine.root().makeLink("opt/Link", machine.root().makeFolder("elsewhere"));
       },
       {},
       "helper_source_path_rejected"},
      {"a file",
       [](const UnpackagedMachine& machine) { return machine.root().writeFile("opt/tool", "x"); },
       {},
       "helper_source_path_rejected"},
      {"no unpackaged folder in the context", folder("Toolbox"),
       [](const UnpackagedMachine&, TrustedUninstallContext& context) {
         context.unpackagedApplicationsDirectory.clear();
       },
       "helper_source_path_rejected"},
      {"no package database", folder("Toolbox"),
       [](const UnpackagedMachine& machine, TrustedUninstallContext& context) {
         context.packageDatabaseDirectory = machine.root() / "missing";
       },
       "helper_package_database_unavailable"},
      {"a file list that is a link", folder("Toolbox"),
       [](const UnpackagedMachine& machine, TrustedUninstallContext&) {
         machine.root().makeLink("dpkg/info/planted.list", machine.database() + "/status");
       },
       "helper_package_database_unavailable"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    const UnpackagedMachine machine;
    const std::string path = entry.prepare(machine);
    TrustedUninstallContext context = machine.unpackagedContext();
    if (entry.context) {
      entry.context(machine, context);
    }
    const UninstallResult result = moveFolder(path, context);
    EXPECT_EQ(result.disposition, Disposition::rejected);
    EXPECT_EQ(result.reason, entry.reason);
    EXPECT_EQ(result.journalPath, std::nullopt);
    EXPECT_TRUE(FileSystem::exists(path));
    EXPECT_TRUE(testing::entries(machine.trashFiles()).empty());
  }
}

TEST(UninstallEngineUnpackagedTests, AFileListNamesAFolderByItselfOrByWhatLiesBelowIt) {
  const std::string list = "/.\n/opt\n/opt/Tool\n/opt/Tool/bin/tool\n/usr/share/doc/x\n";
  EXPECT_TRUE(PackageOwnership::listNames(list, "/opt/Tool"));
  EXPECT_TRUE(PackageOwnership::listNames("/opt/Tool/bin/tool", "/opt/Tool"));
  EXPECT_FALSE(PackageOwnership::listNames(list, "/opt/Too"));
  EXPECT_FALSE(PackageOwnership::listNames(list, "/opt/Toolbox"));
  EXPECT_FALSE(PackageOwnership::listNames("/opt/Tool-extra/bin/x\n", "/opt/Tool"));
  EXPECT_FALSE(PackageOwnership::listNames("", "/opt/Tool"));
}

// The folder lands in the user's Trash as the user's: every folder theirs and open to them
// (set-id and sticky bits dropped), every file with a single name theirs without set-id bits, so
// that emptying the Trash as that user removes all of it. A file with a second name stays root's
// and is removed all the same from a folder that is the user's.
TEST(UninstallEngineUnpackagedTests, TheMovedFolderIsTheUsersToEmptyFromTheTrash) {
  if (::access(trashEmpty, X_OK) != 0) {
    GTEST_SKIP() << "trash-cli is not installed";
  }
  const UnpackagedMachine machine;
  const std::string toolbox = machine.opt() + "/Toolbox";  // a name "Tool" begins
  writeFile(toolbox + "/bin/toolbox", 04755);
  writeFile(toolbox + "/lib/libtool.so", 0444);
  ASSERT_EQ(::chmod((toolbox + "/lib").c_str(), 0555), 0);
  writeFile(toolbox + "/shared/note", 0644);
  ASSERT_EQ(::chmod((toolbox + "/shared").c_str(), 01777), 0);
  writeFile(toolbox + "/data/first", 0644);
  ASSERT_EQ(::link((toolbox + "/data/first").c_str(), (toolbox + "/data/second").c_str()), 0);
  ASSERT_EQ(::symlink("bin/toolbox", (toolbox + "/current").c_str()), 0);

  const UninstallResult result = moveFolder(toolbox, machine.unpackagedContext());
  ASSERT_EQ(result.disposition, Disposition::moved) << result.reason.value_or("");
  const std::string moved = machine.trashFiles() + "/Toolbox";
  EXPECT_EQ(result.destinationPath, moved);
  EXPECT_FALSE(FileSystem::exists(toolbox));
  EXPECT_TRUE(FileSystem::isDirectory(machine.opt() + "/Tool"));

  struct Want {
    std::string path;
    uid_t owner;
    mode_t mode;
  };
  for (const auto& [path, owner, mode] : std::vector<Want>{
           {"", MoveFixture::user, 0755},
           {"/bin/toolbox", MoveFixture::user, 0755},
           {"/lib", MoveFixture::user, 0755},
           {"/lib/libtool.so", MoveFixture::user, 0444},
           {"/shared", MoveFixture::user, 0777},
           {"/shared/note", MoveFixture::user, 0644},
           {"/data/first", 0, 0644},
       }) {
    const testing::FileStatus status = statusOf(moved + path);
    EXPECT_EQ(status.owner, owner) << path;
    EXPECT_EQ(status.mode, mode) << path;
  }

  const testing::CommandOutput emptied = testing::runCommand(
      {trashEmpty}, {"HOME=" + machine.home(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
      MoveFixture::user);
  EXPECT_EQ(emptied.status, 0) << emptied.output;
  EXPECT_EQ(testing::entries(machine.trashFiles()), std::vector<std::string>{});
  EXPECT_EQ(testing::entries(machine.trashInfo()), std::vector<std::string>{});
}

// A tree deeper than the helper walks is not left silently half the user's: the move reports an
// unknown outcome with the reason, and the journal names where the folder went.
TEST(UninstallEngineUnpackagedTests, AFolderThatCannotBeHandedOverIsReportedUnknown) {
  const UnpackagedMachine machine;
  std::string deep = "opt/Deep";
  for (int level = 0; level < 140; ++level) {
    deep += "/d";
  }
  machine.root().makeFolder(deep);
  const UninstallResult result = moveFolder(machine.opt() + "/Deep", machine.unpackagedContext());
  EXPECT_EQ(result.disposition, Disposition::committedUnknown);
  EXPECT_EQ(result.reason, "helper_handover_failed");
  EXPECT_EQ(result.errorNumber, ELOOP);
  ASSERT_TRUE(result.journalPath.has_value());
  EXPECT_EQ(testing::readJournal(*result.journalPath)["destinationName"], "Deep");
  EXPECT_TRUE(FileSystem::isDirectory(machine.trashFiles() + "/Deep"));
}

}  // namespace
}  // namespace corvane

#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryVolume.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>

#include "HelperFixtures.hpp"

namespace corvane {
namespace {

using testing::MoveFixture;
using testing::statusOf;
using testing::TemporaryVolume;
using Disposition = UninstallResult::Disposition;

constexpr const char* trashList = "/usr/bin/trash-list";

// The machine's move with the applications folder and the staging anchor on `volume`, and the
// bundle Viewer.app in that folder; the home stays on the machine's own volume.
struct VolumeMove {
  TrustedUninstallContext context;
  std::string source;
};

VolumeMove moveOnVolume(const MoveFixture& machine, const TemporaryVolume& volume) {
  VolumeMove move{machine.context(), {}};
  move.context.applicationsDirectory = volume.folder().makeFolder("Applications", 0755);
  move.context.stagingAnchor = volume.folder().makeFolder("anchor", 0700);
  move.source =
      machine.addBundle("Viewer.app", "org.example.Viewer", move.context.applicationsDirectory);
  return move;
}

// What a desktop Trash client lists for the user whose home is `home`.
std::string listedTrash(const std::string& home, std::optional<uid_t> user = std::nullopt) {
  return testing::runCommand({trashList}, {"HOME=" + home, "PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
                             user)
      .output;
}

TEST(UninstallEngineTrashTests, ATrashClientListsTheMovedBundleWithItsOriginalPath) {
  if (::access(trashList, X_OK) != 0) {
    GTEST_SKIP() << "trash-cli is not installed";
  }
  const MoveFixture machine;
  const std::string source = machine.addBundle("Viewer.app");
  const UninstallResult result =
      UninstallEngine::moveToTrash(machine.request("Viewer.app"), machine.context());
  ASSERT_EQ(result.disposition, Disposition::moved) << result.reason.value_or("");
  const std::string listed = listedTrash(machine.home());
  EXPECT_NE(listed.find(" " + source + "\n"), std::string::npos) << listed;
}

// A bundle on another volume than the home goes to the user's Trash of that volume, which the
// helper makes for the user when missing: TOP/.Trash/UID under a shared root-owned sticky
// ".Trash" when UID's folder there is, or can be made, the user's; else TOP/.Trash-UID.
TEST(UninstallEngineTrashTests, ABundleOnAnotherVolumeGoesToThatVolumesTrashOfTheUser) {
  struct Case {
    std::string name;
    mode_t shared;       // of TOP/.Trash, made by root; 0: none
    uid_t plantedOwner;  // of an existing TOP/.Trash/65534 (0700); 0: none
    std::string trash;   // relative to TOP
  };
  for (const auto& [name, shared, plantedOwner, relativeTrash] : std::vector<Case>{
           {"no shared Trash", 0, 0, ".Trash-65534"},
           {"a shared Trash", 01777, 0, ".Trash/65534"},
           {"a shared Trash without the sticky bit", 0777, 0, ".Trash-65534"},
           {"the user's folder planted by another", 01777, 1234, ".Trash-65534"},
       }) {
    SCOPED_TRACE(name);
    const TemporaryVolume volume;
    if (!volume.isMounted()) {
      GTEST_SKIP() << volume.reason();
    }
    const MoveFixture machine;
    if (shared != 0) {
      volume.folder().makeFolder(".Trash", shared);
    }
    if (plantedOwner != 0) {
      const std::string planted = volume.folder().makeFolder(".Trash/65534", 0700);
      ASSERT_EQ(::chown(planted.c_str(), plantedOwner, plantedOwner), 0);
    }
    const auto [context, source] = moveOnVolume(machine, volume);
    const CoreExpected<UninstallRequest> request = UninstallEngine::captureRequest(source);
    ASSERT_TRUE(request.hasValue());

    const UninstallResult result = UninstallEngine::moveToTrash(*request, context);
    ASSERT_EQ(result.disposition, Disposition::moved) << result.reason.value_or("");
    const std::string trash = volume / relativeTrash;
    EXPECT_EQ(result.destinationPath, trash + "/files/Viewer.app");
    for (const std::string& folder : {trash, trash + "/files", trash + "/info"}) {
      EXPECT_EQ(statusOf(folder).owner, MoveFixture::user) << folder;
      EXPECT_EQ(statusOf(folder).mode, 0700u) << folder;
    }
    // The info file names the bundle relative to the top of its volume.
    EXPECT_TRUE(FileSystem::readFile(trash + "/info/Viewer.app.trashinfo")
                    .valueOr("")
                    .starts_with("[Trash Info]\nPath=Applications/Viewer.app\n"));
    EXPECT_TRUE(testing::entries(machine.trashFiles()).empty());
    if (::access(trashList, X_OK) == 0) {
      const std::string listed = listedTrash(machine.home(), MoveFixture::user);
      EXPECT_NE(listed.find(" " + source + "\n"), std::string::npos) << listed;
    }
  }
}

TEST(UninstallEngineTrashTests, AVolumeTrashOfAnotherUserOrUnderAFolderOthersMayWriteIsRefused) {
  struct Case {
    std::string name;
    mode_t top;
    uid_t trashOwner;  // of an existing .Trash-65534
    std::string reason;
  };
  for (const auto& [name, top, trashOwner, reason] : std::vector<Case>{
           {"planted Trash", 0755, 0, "helper_directory_unsafe"},
           {"top open to all", 01777, MoveFixture::user, "helper_directory_unsafe"},
       }) {
    SCOPED_TRACE(name);
    const TemporaryVolume volume;
    if (!volume.isMounted()) {
      GTEST_SKIP() << volume.reason();
    }
    const MoveFixture machine;
    const auto [context, source] = moveOnVolume(machine, volume);
    const std::string planted = volume.folder().makeFolder(".Trash-65534", 0700);
    ASSERT_EQ(::chown(planted.c_str(), trashOwner, 0), 0);
    ASSERT_EQ(::chmod(volume.path().c_str(), top), 0);
    const UninstallResult result =
        UninstallEngine::moveToTrash(UninstallEngine::captureRequest(source).value(), context);
    EXPECT_EQ(result.disposition, Disposition::rejected);
    EXPECT_EQ(result.reason, reason);
    EXPECT_TRUE(FileSystem::isDirectory(source));
    EXPECT_TRUE(testing::entries(planted).empty());
  }
}

// The helper's folder under the anchor and beside a bundle (hidden there).
const std::string helperFolder(TrustedUninstallContext::productionServiceIdentifier);

// A rename never crosses mounts, not even two mounts of one file system (as a confined service
// sees its writable folders). With the anchor on another volume or another mount than the bundle
// (a separate /var), or the helper's folder under the anchor on a mount of its own (the state
// folder that systemd binds for the service), the move stages in the helper's hidden folder beside
// the bundle instead of refusing; a Trash on another mount is refused before anything is staged.
TEST(UninstallEngineTrashTests, TheMoveStagesOnTheBundlesOwnMount) {
  struct Case {
    std::string name;
    // Mounts something over the machine's folders; empty text when done.
    std::function<std::string(const MoveFixture&)> mount;
    std::optional<std::string> reason;  // nothing: moved
  };
  const std::vector<Case> cases = {
      {"anchor on another volume",
       [](const MoveFixture& machine) {
         return testing::IsolatedMountChild::mountTemporaryFileSystem(machine.anchor());
       },
       std::nullopt},
      {"anchor on another mount of the same file system",
       [](const MoveFixture& machine) {
         return testing::IsolatedMountChild::bind(machine.anchor(), machine.anchor());
       },
       std::nullopt},
      {"the helper's folder under the anchor on a mount of its own",
       [](const MoveFixture& machine) {
         const std::string own = machine.root().makeFolder("anchor/" + helperFolder, 0700);
         return testing::IsolatedMountChild::bind(own, own);
       },
       std::nullopt},
      {"Trash on another mount of the same file system",
       [](const MoveFixture& machine) {
         return testing::IsolatedMountChild::bind(machine.trash(), machine.trash());
       },
       "helper_cross_volume"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(testing::IsolatedMountChild::run([&]() -> std::string {
      const MoveFixture machine;
      const std::string source = machine.addBundle("Viewer.app");
      if (std::string failed = entry.mount(machine); !failed.empty()) {
        return failed;
      }
      const UninstallResult result =
          UninstallEngine::moveToTrash(machine.request("Viewer.app"), machine.context());
      const std::string besideBundle = machine.applications() + "/." + helperFolder + "/staging/";
      if (entry.reason) {
        if (result.disposition != Disposition::rejected || result.reason != entry.reason ||
            result.journalPath || !FileSystem::isDirectory(source)) {
          return "not refused before staging: " + result.reason.value_or("moved");
        }
        return {};
      }
      if (result.disposition != Disposition::moved) {
        return "not moved: " + result.reason.value_or("");
      }
      if (!result.journalPath || !result.journalPath->starts_with(besideBundle)) {
        return "journal at " + result.journalPath.value_or("(none)");
      }
      const std::vector<std::string> anchored = testing::entries(machine.anchor());
      if (statusOf(machine.applications() + "/." + helperFolder).mode != 0700 ||
          !(anchored.empty() || (anchored == std::vector<std::string>{helperFolder} &&
                                 testing::entries(machine.anchor() + "/" + anchored[0]).empty()))) {
        return "the staging folders are not as they should be";
      }
      return testing::entries(machine.trashFiles()) == std::vector<std::string>{"Viewer.app"}
                 ? ""
                 : "the bundle is not in the Trash";
    }));
  }
}

}  // namespace
}  // namespace corvane

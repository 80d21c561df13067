/*
 * Checks when a container folder whose app is gone may go to the Trash. Each test starts with
 * three folders under Library/Containers in a temporary home: one records an owner missing from
 * the installed list, one records an owner that is on it, and one has no metadata. They are put to
 * PathGate::isSafeOrphanToTrash together with that list, with and without a shared locator, and
 * both forms have to agree.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupTestSupport/AppFixture.hpp>

#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using testing::AppFixture;
using testing::PathGateFixture;
using testing::TemporaryDirectory;

// Containers with each verdict: the owner gone, the owner installed, nothing to go by.
class PathGateOrphanTests : public ::testing::Test {
 protected:
  // Declared first because fixture and apps are built from it, and members are constructed in
  // declaration order.
  TemporaryDirectory root;
  PathGateFixture fixture{root};
  AppFixture apps{root};
  std::vector<InstalledApp> installed;
  std::string gone;
  std::string owned;
  std::string unknown;

  void SetUp() override {
    const std::string living =
        apps.makeApp(apps.applications(), "Living.app", "com.example.Living");
    installed = {InstalledApp("Living", "com.example.Living", living, "1.0", 0, 0, false, true)};
    // The folder name is no bundle identifier, so the owner has to come from the metadata.
    // Gone.app is neither created on disk nor listed in installed.
    gone = container("5A4D8C3E-0000-4000-8000-000000000001", "com.example.Gone",
                     apps.applications() + "/Gone.app/Contents/MacOS/Gone");
    owned = container("5A4D8C3E-0000-4000-8000-000000000002", "com.example.Living",
                      living + "/Contents/MacOS/Living");
    unknown = root.makeFolder("home/Library/Containers/com.example.Unknown");
    root.writeFile("home/Library/Containers/com.example.Unknown/Data/file");
  }

  std::string container(const std::string& name, const std::string& owner,
                        const std::string& recordedApp) const {
    const std::string path = fixture.homePath("Library/Containers/" + name);
    apps.writeContainerMetadata(path, AppFixture::containerMetadata(owner, recordedApp));
    root.writeFile("home/Library/Containers/" + name + "/Data/file");
    return path;
  }

  [[nodiscard]] bool gate(const std::string& path,
                          const std::optional<std::vector<InstalledApp>>& list) const {
    return PathGate::isSafeOrphanToTrash(path, list, std::nullopt, fixture.context);
  }
};

TEST_F(PathGateOrphanTests, OnlyADirectContainerWithAVerifiedOrphanVerdictPasses) {
  root.makeLink("home/Library/Containers/linked", gone);
  root.makeLink("elsewhere", fixture.homePath("Library/Containers"));
  const std::string groupContainer = fixture.homePath("Library/Group Containers/group.Gone");
  apps.writeContainerMetadata(
      groupContainer,
      AppFixture::containerMetadata("com.example.Gone", apps.applications() + "/Gone.app"));
  struct Case {
    std::string path;
    bool expected;
  };
  // The written place counts as well as the target: linked and the path through elsewhere both
  // lead to the very folder that passes in the first row, yet both are refused. A trailing slash
  // does no harm, but anything below the container, such as its Data folder, is too deep.
  for (const auto& [path, expected] : std::vector<Case>{
           {gone, true},
           {gone + "/", true},
           {owned, false},
           {unknown, false},
           {gone + "/Data", false},
           {gone + "/Data/file", false},
           {fixture.homePath("Library/Containers/linked"), false},
           {root / "elsewhere" + "/" + Path::lastComponent(gone), false},
           {fixture.homePath("Library/Containers"), false},
           {fixture.homePath("Library/Containers/missing"), false},
           {groupContainer, false},
           {fixture.homePath("Library/Group Containers"), false},
       }) {
    EXPECT_EQ(gate(path, installed), expected) << path;
  }
  // Without knowing what is installed, no container can be judged.
  EXPECT_FALSE(gate(gone, std::nullopt));
  // An empty list counts as not knowing, since taken literally it would turn every container into
  // an orphan.
  EXPECT_FALSE(gate(gone, std::vector<InstalledApp>{}));
}

TEST_F(PathGateOrphanTests, OtherPathsAreJudgedByTheGeneralTrashGate) {
  root.writeFile("home/Library/Caches/com.example.Gone/cache.db");
  root.writeFile("home/Documents/notes.txt");
  EXPECT_TRUE(gate(fixture.homePath("Library/Caches/com.example.Gone"), std::nullopt));
  EXPECT_FALSE(gate(fixture.homePath("Documents/notes.txt"), installed));
}

TEST_F(PathGateOrphanTests, ASharedLocatorJudgesManyContainersAlike) {
  AppLocator locator(fixture.context);
  // The path in gone comes twice so that its second question meets a locator that has already
  // judged it and two other containers.
  for (const std::string& path : {gone, owned, unknown, gone}) {
    EXPECT_EQ(
        PathGate::isSafeOrphanToTrash(path, installed, std::nullopt, locator, fixture.context),
        gate(path, installed))
        << path;
  }
}

}  // namespace
}  // namespace corvane

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/FlatpakInstallations.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

// One deployed branch as flatpak lays it out: app/<id>/<arch>/<branch>/active -> <commit>.
void deploy(const TemporaryDirectory& root, const std::string& installation, const std::string& id,
            const std::string& arch, const std::string& branch) {
  const std::string branchFolder = installation + "/app/" + id + "/" + arch + "/" + branch;
  root.makeFolder(branchFolder + "/0123abcd/files");
  root.makeLink(branchFolder + "/active", "0123abcd");
}

TEST(FlatpakInstallationsTests, ListsTheActiveBranchesOfBothInstallations) {
  const TemporaryDirectory root;
  const PlatformContext context = PlatformContext::forHome(root / "home", root / "system");
  deploy(root, "home/.local/share/flatpak", "org.example.Notes", "x86_64", "stable");
  deploy(root, "home/.local/share/flatpak", "org.example.Notes", "x86_64", "beta");
  root.makeLink("home/.local/share/flatpak/app/org.example.Notes/current", "x86_64/beta");
  deploy(root, "system/var/lib/flatpak", "org.example.Maps", "x86_64", "stable");
  root.makeLink("system/var/lib/flatpak/app/org.example.Maps/current", "x86_64/stable");
  // Not applications: a branch without an active deployment, an invalid id, a loose file.
  root.makeFolder("system/var/lib/flatpak/app/org.example.Half/x86_64/stable/0123abcd");
  deploy(root, "system/var/lib/flatpak", "not-an-id", "x86_64", "stable");
  root.writeFile("system/var/lib/flatpak/app/org.example.File");

  const FlatpakInstallations flatpaks = FlatpakInstallations::read(context);
  ASSERT_EQ(flatpaks.installations.size(), 2U);
  EXPECT_EQ(flatpaks.installations[0].commandOption(), "--user");
  EXPECT_EQ(flatpaks.installations[1].commandOption(), "--system");
  EXPECT_EQ(flatpaks.installations[1].exportedApplications(),
            root / "system/var/lib/flatpak/exports/share/applications");
  EXPECT_TRUE(flatpaks.isComplete);
  ASSERT_EQ(flatpaks.applications.size(), 3U);

  const std::vector<FlatpakApplication> notes =
      flatpaks.branches("org.example.Notes", flatpaks.installations[0]);
  ASSERT_EQ(notes.size(), 2U);
  EXPECT_EQ(notes[0].ref(), "app/org.example.Notes/x86_64/beta") << "the current branch first";
  EXPECT_TRUE(notes[0].isCurrent);
  EXPECT_EQ(notes[0].deploymentPath,
            root / "home/.local/share/flatpak/app/org.example.Notes/x86_64/beta/0123abcd");
  EXPECT_FALSE(notes[1].isCurrent);
  EXPECT_TRUE(flatpaks.branches("org.example.Notes", flatpaks.installations[1]).empty());

  const std::optional<FlatpakApplication> maps =
      flatpaks.current("org.example.Maps", flatpaks.installations[1]);
  ASSERT_TRUE(maps);
  EXPECT_EQ(maps->installation.scope, FlatpakScope::system);
  EXPECT_TRUE(flatpaks.mayHold("org.example.Maps"));
  EXPECT_FALSE(flatpaks.mayHold("org.example.Half"));
  EXPECT_FALSE(flatpaks.mayHold("org.example.Gone"));
}

TEST(FlatpakInstallationsTests, AnUnreadableInstallationMayHoldAnything) {
  const TemporaryDirectory root;
  const PlatformContext context = PlatformContext::forHome(root / "home", root / "system");
  EXPECT_TRUE(FlatpakInstallations::read(context).isComplete) << "no Flatpak at all";
  EXPECT_FALSE(FlatpakInstallations::read(context).mayHold("org.example.Gone"));

  root.writeFile("system/var/lib/flatpak/app", "not a folder");
  const FlatpakInstallations flatpaks = FlatpakInstallations::read(context);
  EXPECT_FALSE(flatpaks.isComplete);
  EXPECT_TRUE(flatpaks.mayHold("org.example.Gone")) << "what was not read is not proven gone";
}

TEST(FlatpakInstallationsTests, ApplicationIdsFollowFlatpaksNameRules) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"org.gnome.Maps", true},
      {"com.example.App_Name-2", true},
      {"org.example", false},
      {"org..example.App", false},
      {"org.example.3D", false},
      {"org.example.App.", false},
      {"org.example.App;rm", false},
      {"org.example.Ápp", false},
      {"../../etc", false},
      {"", false},
      {"a.b." + std::string(260, 'c'), false},
  };
  for (const auto& [id, valid] : cases) {
    EXPECT_EQ(FlatpakInstallations::isValidApplicationId(id), valid) << id;
  }
}

}  // namespace
}  // namespace corvane

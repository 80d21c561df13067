/*
 * Checks which Flatpak applications are found on disk and when an application may be called gone.
 * Each test lays out installations under a temporary root, with one folder as the home and another
 * as the root of the system, then reads them. A reading carries its installations, its
 * applications and a completeness flag, and mayHold() joins the last two: an id that was not found
 * counts as absent only if the reading is complete. The parser for configuration files and the
 * check of application ids are tested separately on plain text.
 */
#include <filesystem>
#include <optional>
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
  // The target is relative, so it leads to the commit folder beside the link wherever the
  // temporary root lies.
  root.makeLink(branchFolder + "/active", "0123abcd");
}

TEST(FlatpakInstallationsTests, ListsTheActiveBranchesOfBothInstallations) {
  const TemporaryDirectory root;
  // The second folder stands in for "/", so the system installation is expected below
  // system/var/lib/flatpak.
  const PlatformContext context = PlatformContext::forHome(root / "home", root / "system");
  deploy(root, "home/.local/share/flatpak", "org.example.Notes", "x86_64", "stable");
  deploy(root, "home/.local/share/flatpak", "org.example.Notes", "x86_64", "beta");
  // Points to arch/branch within the application's folder. Beta is deployed after stable, and this
  // link is what marks it as current.
  root.makeLink("home/.local/share/flatpak/app/org.example.Notes/current", "x86_64/beta");
  deploy(root, "system/var/lib/flatpak", "org.example.Maps", "x86_64", "stable");
  root.makeLink("system/var/lib/flatpak/app/org.example.Maps/current", "x86_64/stable");
  // Not applications: a branch without an active deployment, an invalid id, a loose file.
  root.makeFolder("system/var/lib/flatpak/app/org.example.Half/x86_64/stable/0123abcd");
  // This one is fully deployed, so nothing but its name can keep it out.
  deploy(root, "system/var/lib/flatpak", "not-an-id", "x86_64", "stable");
  root.writeFile("system/var/lib/flatpak/app/org.example.File");

  const FlatpakInstallations flatpaks = FlatpakInstallations::read(context);
  // The user's installation comes first and the system's second; the checks below rely on these
  // positions.
  ASSERT_EQ(flatpaks.installations.size(), 2U);
  EXPECT_EQ(flatpaks.installations[0].commandOption(), "--user");
  EXPECT_EQ(flatpaks.installations[1].commandOption(), "--system");
  EXPECT_EQ(flatpaks.installations[1].exportedApplications(),
            root / "system/var/lib/flatpak/exports/share/applications");
  EXPECT_TRUE(flatpaks.isComplete);
  // Two branches of Notes and one of Maps: a branch counts by itself, not merely as part of its
  // application.
  ASSERT_EQ(flatpaks.applications.size(), 3U);

  const std::vector<FlatpakApplication> notes =
      flatpaks.branches("org.example.Notes", flatpaks.installations[0]);
  ASSERT_EQ(notes.size(), 2U);
  EXPECT_EQ(notes[0].ref(), "app/org.example.Notes/x86_64/beta") << "the current branch first";
  EXPECT_TRUE(notes[0].isCurrent);
  // The path ends in the commit folder, so the "active" link has been resolved.
  EXPECT_EQ(notes[0].deploymentPath,
            root / "home/.local/share/flatpak/app/org.example.Notes/x86_64/beta/0123abcd");
  EXPECT_FALSE(notes[1].isCurrent);
  // The same id in the other installation gives nothing, as branches are looked up per
  // installation.
  EXPECT_TRUE(flatpaks.branches("org.example.Notes", flatpaks.installations[1]).empty());

  const std::optional<FlatpakApplication> maps =
      flatpaks.current("org.example.Maps", flatpaks.installations[1]);
  ASSERT_TRUE(maps);
  EXPECT_EQ(maps->installation.scope, FlatpakScope::system);
  EXPECT_TRUE(flatpaks.mayHold("org.example.Maps"));
  // The folder of this id exists but has no active deployment. Since the reading is complete, that
  // is enough to say it is not installed.
  EXPECT_FALSE(flatpaks.mayHold("org.example.Half"));
  EXPECT_FALSE(flatpaks.mayHold("org.example.Gone"));
}

TEST(FlatpakInstallationsTests, AnUnreadableInstallationMayHoldAnything) {
  const TemporaryDirectory root;
  const PlatformContext context = PlatformContext::forHome(root / "home", root / "system");
  // Folders that do not exist are a complete answer, namely that nothing is installed, so the id
  // asked for next is proven absent.
  EXPECT_TRUE(FlatpakInstallations::read(context).isComplete) << "no Flatpak at all";
  EXPECT_FALSE(FlatpakInstallations::read(context).mayHold("org.example.Gone"));

  // A file where the "app" folder belongs: something is there but cannot be listed, which is not
  // the same as nothing being there.
  root.writeFile("system/var/lib/flatpak/app", "not a folder");
  const FlatpakInstallations flatpaks = FlatpakInstallations::read(context);
  EXPECT_FALSE(flatpaks.isComplete);
  EXPECT_TRUE(flatpaks.mayHold("org.example.Gone")) << "what was not read is not proven gone";
}

// Installations the environment moves and the configuration adds: an application deployed only
// there is installed all the same, and what cannot be located leaves the reading incomplete.
TEST(FlatpakInstallationsTests, OverridesAndConfiguredInstallationsAreReadToo) {
  const TemporaryDirectory root;
  const PlatformContext context = PlatformContext::forHome(root / "home", root / "system");
  // Five applications, each reachable by one route: Default through the data folder, Moved and
  // MovedSystem through the two directory overrides, OnCard and Shared through a configuration
  // file each. Finding or missing an id therefore tells which installations were read.
  deploy(root, "home/.local/share/flatpak", "org.example.Default", "x86_64", "stable");
  deploy(root, "moved-user", "org.example.Moved", "x86_64", "stable");
  deploy(root, "system/srv/flatpak", "org.example.MovedSystem", "x86_64", "stable");
  deploy(root, "system/media/sdcard/flatpak", "org.example.OnCard", "aarch64", "stable");
  deploy(root, "system/mnt/shared", "org.example.Shared", "x86_64", "stable");
  root.writeFile("system/etc/flatpak/installations.d/sdcard.conf",
                 "# the card\n[Installation \"sdcard\"]\nPath=/media/sdcard/flatpak\n"
                 "DisplayName=SD card\nStorageType=sdcard\n");
  root.writeFile("system/etc/flatpak/installations.d/shared.conf",
                 "[Installation \"shared\"]\nPath = /mnt/shared\nPriority=5\n");
  // The text is no valid configuration, so the complete reading expected below shows that a name
  // without ".conf" is passed over.
  root.writeFile("system/etc/flatpak/installations.d/README", "not read");
  const FlatpakInstallations::Overrides none;

  const FlatpakInstallations all = FlatpakInstallations::readAll(context, none);
  EXPECT_TRUE(all.isComplete);
  // The two default installations keep the first places and the configured ones follow, here with
  // sdcard.conf ahead of shared.conf.
  ASSERT_EQ(all.installations.size(), 4U);
  EXPECT_EQ(
      all.installations[2],
      (FlatpakInstallation{FlatpakScope::system, root / "system/media/sdcard/flatpak", "sdcard"}));
  EXPECT_EQ(all.installations[2].commandOption(), "--installation=sdcard");
  EXPECT_EQ(all.installations[3].path, root / "system/mnt/shared");
  for (const char* id : {"org.example.Default", "org.example.OnCard", "org.example.Shared"}) {
    EXPECT_TRUE(all.mayHold(id)) << id;
  }
  EXPECT_FALSE(all.mayHold("org.example.Moved")) << "FLATPAK_USER_DIR is not set";
  // read() leaves configured installations out, while readAll() above includes them. OnCard is
  // deployed in both cases.
  EXPECT_FALSE(FlatpakInstallations::read(context, none).mayHold("org.example.OnCard"))
      << "--user and --system reach only the two default installations";

  // The user's folder is taken as given, whereas the system's is placed below the context's system
  // root: "/srv/flatpak" is looked for in system/srv/flatpak. Both replace the default locations
  // and leave the configured installations in place.
  const FlatpakInstallations moved = FlatpakInstallations::readAll(
      context, {.userDirectory = root / "moved-user", .systemDirectory = "/srv/flatpak"});
  EXPECT_TRUE(moved.isComplete);
  EXPECT_EQ(moved.installations[0], (FlatpakInstallation{FlatpakScope::user, root / "moved-user"}));
  EXPECT_EQ(moved.installations[1].commandOption(), "--system");
  EXPECT_TRUE(moved.mayHold("org.example.Moved"));
  EXPECT_TRUE(moved.mayHold("org.example.MovedSystem"));
  EXPECT_TRUE(moved.mayHold("org.example.OnCard"));
  EXPECT_FALSE(moved.mayHold("org.example.Default")) << "the data folder's is no longer used";

  // Names the card's folder again, but from another configuration folder. Once that one is chosen,
  // /etc/flatpak is no longer consulted, so OnCard is found and Shared is not.
  root.writeFile("system/etc/other/installations.d/card.conf",
                 "[Installation \"card\"]\nPath=/media/sdcard/flatpak\n");
  const FlatpakInstallations otherConfiguration =
      FlatpakInstallations::readAll(context, {.configurationDirectory = "/etc/other"});
  EXPECT_TRUE(otherConfiguration.mayHold("org.example.OnCard"));
  EXPECT_FALSE(otherConfiguration.mayHold("org.example.Shared"));

  // Settings that locate nothing, and files that cannot be used: nothing is proven gone.
  for (const FlatpakInstallations::Overrides& relative :
       {FlatpakInstallations::Overrides{.userDirectory = "moved-user"},
        FlatpakInstallations::Overrides{.systemDirectory = "srv/flatpak"},
        FlatpakInstallations::Overrides{.configurationDirectory = "etc/flatpak"}}) {
    // A relative path does not say where to look. Falling back to the default without a word would
    // make applications in the folder meant look uninstalled.
    const FlatpakInstallations flatpaks = FlatpakInstallations::readAll(context, relative);
    EXPECT_FALSE(flatpaks.isComplete);
    EXPECT_TRUE(flatpaks.mayHold("org.example.Gone"));
  }
  // The name ends in ".conf", so it is picked up, but a folder cannot be read as a file.
  root.makeFolder("system/etc/flatpak/installations.d/folder.conf");
  EXPECT_FALSE(FlatpakInstallations::readAll(context, none).isComplete) << "unreadable file";
  // Removed again so that the next failure comes from broken.conf alone.
  std::filesystem::remove(root / "system/etc/flatpak/installations.d/folder.conf");
  // A group without a Path: an installation is announced, but where it lies is unknown.
  root.writeFile("system/etc/flatpak/installations.d/broken.conf", "[Installation \"x\"]\n");
  const FlatpakInstallations broken = FlatpakInstallations::readAll(context, none);
  EXPECT_FALSE(broken.isComplete);
  EXPECT_TRUE(broken.mayHold("org.example.OnCard")) << "the usable files are still read";
  std::filesystem::remove(root / "system/etc/flatpak/installations.d/broken.conf");
  // The folder has to go before a file can take its name.
  std::filesystem::remove_all(root / "system/etc/flatpak/installations.d");
  root.writeFile("system/etc/flatpak/installations.d", "not a folder");
  EXPECT_FALSE(FlatpakInstallations::readAll(context, none).isComplete);
}

TEST(FlatpakInstallationsTests, ConfigurationFilesAreReadAsFlatpakReadsThem) {
  using Configured = FlatpakInstallations::Configured;
  struct Case {
    std::string text;
    // An empty list means the text was understood and configures nothing; nullopt means it could
    // not be used, which makes a reading incomplete. The two must not be merged.
    std::optional<std::vector<Configured>> installations;
  };
  // Among the accepted texts, blanks around lines, keys and values are dropped. The group [Other]
  // ends installation "a", so its Path does not count, and neither does the localised Path[de]. In
  // a value "\s" stands for a blank, which turns "/b\sdisk" into "/b disk". A second Path in a
  // group adds a second entry under the same name instead of replacing the first.
  for (const Case& test : std::vector<Case>{
           {"[Installation \"extra\"]\nPath=/run/media/card\nDisplayName=Card\n",
            {{{"extra", "/run/media/card"}}}},
           {"  # comment\n\n[Installation \"a\"]\n  Path = /a  \n[Other]\nPath=/not\n"
            "[Installation \"b\"]\nPath[de]=/localised\nPath=/b\\sdisk\n",
            {{{"a", "/a"}, {"b", "/b disk"}}}},
           {"[Installation \"twice\"]\nPath=/one\nPath=/two\n",
            {{{"twice", "/one"}, {"twice", "/two"}}}},
           {"[Remote \"flathub\"]\nUrl=https://example.org\n", {{}}},
           {"", {{}}},
           {"[Installation \"extra\"]\nDisplayName=No path\n", std::nullopt},
           {"[Installation \"extra\"]\n[Installation \"next\"]\nPath=/n\n", std::nullopt},
           {"[Installation \"extra\"]\nPath=relative/folder\n", std::nullopt},
           {"[Installation \"\"]\nPath=/x\n", std::nullopt},
           {"Path=/before/any/group\n[Installation \"x\"]\nPath=/x\n", std::nullopt},
           {"[Installation \"x\"]\nPath=/x\njust words\n", std::nullopt},
           {"[Installation \"x\"\nPath=/x\n", std::nullopt},
           {"[Installation \"x\"]\nPath=/\xff\n", std::nullopt},
       }) {
    // One fault voids the whole text: the case with "next" holds a usable group, yet the group
    // before it has no Path and the result is nullopt. The other refusals are a relative path, an
    // empty name, a key before the first group, a line that is neither key nor comment, an
    // unclosed header and a byte that is not valid UTF-8.
    EXPECT_EQ(FlatpakInstallations::configuredIn(test.text), test.installations) << test.text;
  }
}

TEST(FlatpakInstallationsTests, ApplicationIdsFollowFlatpaksNameRules) {
  // An id needs at least three parts between dots, so "org.example" is too short, and no part may
  // be empty, which rules out a double or trailing dot. A part must not start with a digit, as
  // "3D" does, and only ASCII letters, digits, "_" and "-" are allowed. The last case has 4 + 260
  // = 264 characters, above the limit of 255.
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

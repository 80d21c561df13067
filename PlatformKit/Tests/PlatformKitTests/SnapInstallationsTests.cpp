/*
 * Builds snapd's folders under a temporary root and checks what SnapInstallations reads from them:
 * revision files, mounted snaps, instance names and manifest versions. Installed snaps come from
 * the revision files, the current revision from the mount folder, and mounts without a file are
 * listed apart. Where a folder cannot be read, mayHold answers yes even for a name found nowhere,
 * so that an unknown state is not taken for an absent snap.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/SnapInstallations.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(SnapInstallationsTests, GroupsRevisionFilesBySnapWithTheMountedCurrentRevision) {
  const TemporaryDirectory root;
  const PlatformContext context = PlatformContext::forHome(root / "home", root / "system");
  root.writeFile("system/var/lib/snapd/snaps/firefox_2100.snap", "hsqs");
  root.writeFile("system/var/lib/snapd/snaps/firefox_2000.snap", "hsqs");
  root.writeFile("system/var/lib/snapd/snaps/hello_x1.snap", "hsqs");
  // The last underscore parts off the revision, so this is revision 7 of the instance editor_work,
  // not of a snap named editor.
  root.writeFile("system/var/lib/snapd/snaps/editor_work_7.snap", "hsqs");
  root.makeFolder("system/var/lib/snapd/snaps/partial");
  root.makeFolder("system/snap/firefox/2100/meta");
  root.makeLink("system/snap/firefox/current", "2100");
  // Not snaps: names the snap command would refuse, a missing revision, another file.
  for (const char* name : {"Bad_1.snap", "evil;rm_1.snap", "norevision.snap", "tool_abc.snap",
                           "-lead_1.snap", "notes.txt"}) {
    root.writeFile(std::string("system/var/lib/snapd/snaps/") + name);
  }
  // A link to a file does not count as a tried snap, even with a valid name and revision.
  root.makeLink("system/var/lib/snapd/snaps/linked_3.snap", "firefox_2100.snap");

  const SnapInstallations installed = SnapInstallations::read(context);
  EXPECT_TRUE(installed.isComplete);
  EXPECT_EQ(installed.folders.desktopApplications,
            root / "system/var/lib/snapd/desktop/applications");
  ASSERT_EQ(installed.snaps.size(), 3U);
  EXPECT_EQ(installed.snaps[0].name, "editor_work") << "a second instance keeps its key";
  const InstalledSnap* firefox = installed.find("firefox");
  ASSERT_NE(firefox, nullptr);
  // Revision 2000 is expected first although 2100 was written before it, so the order does not
  // depend on creation.
  EXPECT_EQ(
      firefox->revisions,
      (std::vector<SnapRevision>{{"2000", root / "system/var/lib/snapd/snaps/firefox_2000.snap"},
                                 {"2100", root / "system/var/lib/snapd/snaps/firefox_2100.snap"}}));
  EXPECT_EQ(firefox->currentRevision, "2100");
  EXPECT_EQ(firefox->currentFolder(), root / "system/snap/firefox/current");
  const InstalledSnap* hello = installed.find("hello");
  ASSERT_NE(hello, nullptr);
  EXPECT_FALSE(hello->currentRevision) << "not mounted";
  EXPECT_EQ(hello->currentFolder(), "");
  EXPECT_TRUE(installed.mayHold("hello"));
  EXPECT_FALSE(installed.mayHold("linked"));
  EXPECT_FALSE(installed.mayHold("gone"));
}

// "snap try" links the revision file to the folder the snap runs from; a snap mounted under /snap
// counts even where its file is not to be seen. Only what is neither is gone.
TEST(SnapInstallationsTests, TriedAndMountedSnapsCountAsInstalled) {
  const TemporaryDirectory root;
  const PlatformContext context = PlatformContext::forHome(root / "home", root / "system");
  root.makeFolder("home/work/prime/meta");
  root.makeLink("system/var/lib/snapd/snaps/tool_x1.snap", root / "home/work/prime");
  // The target was never created, so the link leads nowhere; the entry alone is enough to count.
  root.makeLink("system/var/lib/snapd/snaps/moved_x2.snap", root / "home/deleted/prime");
  root.makeFolder("system/snap/tool/x1/meta");
  root.makeLink("system/snap/tool/current", "x1");
  root.makeFolder("system/snap/mounted/42/meta");
  root.makeLink("system/snap/mounted/current", "42");
  // There is no `current` link here: a folder named like a revision is enough for a mounted snap.
  // The next two fail on that, bin holding firefox and left-over holding nothing.
  root.makeFolder("system/snap/pending/7");
  root.makeFolder("system/snap/bin/firefox");
  root.makeFolder("system/snap/left-over");
  root.writeFile("system/snap/README", "snaps are mounted here");

  const SnapInstallations installed = SnapInstallations::read(context);
  EXPECT_TRUE(installed.isComplete);
  const InstalledSnap* tool = installed.find("tool");
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->revisions,
            (std::vector<SnapRevision>{{"x1", root / "system/var/lib/snapd/snaps/tool_x1.snap"}}));
  EXPECT_EQ(tool->currentRevision, "x1");
  EXPECT_NE(installed.find("moved"), nullptr) << "its folder gone, snapd still lists it";
  // tool is mounted too but has its revision file, so it is missing from this list.
  EXPECT_EQ(installed.mountedWithoutFile, (std::vector<std::string>{"mounted", "pending"}));
  for (const char* name : {"tool", "moved", "mounted", "pending"}) {
    EXPECT_TRUE(installed.mayHold(name)) << name;
  }
  for (const char* name : {"bin", "left-over", "gone"}) {
    EXPECT_FALSE(installed.mayHold(name)) << name;
  }

  // A plain file in place of the mount folder cannot be listed, so a snap without a revision file
  // can no longer be ruled out.
  std::filesystem::remove_all(root / "system/snap");
  root.writeFile("system/snap", "not a folder");
  EXPECT_TRUE(SnapInstallations::read(context).mayHold("gone")) << "unreadable mounts";
}

TEST(SnapInstallationsTests, AnUnreadableSnapsFolderMayHoldAnything) {
  const TemporaryDirectory root;
  const PlatformContext context = PlatformContext::forHome(root / "home", root / "system");
  // A missing folder is a clear answer, no snaps; the file put in its place below is a failure to
  // read.
  EXPECT_TRUE(SnapInstallations::read(context).isComplete) << "no snapd at all";
  root.writeFile("system/var/lib/snapd/snaps", "not a folder");
  const SnapInstallations installed = SnapInstallations::read(context);
  EXPECT_FALSE(installed.isComplete);
  EXPECT_TRUE(installed.mayHold("gone"));
}

TEST(SnapInstallationsTests, InstanceNamesFollowSnapdsRules) {
  // An instance key follows the underscore with at most ten lowercase letters or digits, and the
  // name before it has two to 40 characters with at least one letter; the key abcdefghijk has
  // eleven.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"firefox", true},
      {"gnome-42-2204", true},
      {"editor_work", true},
      {"editor_work2", true},
      {"x", false},
      {"Firefox", false},
      {"-firefox", false},
      {"fire--fox", false},
      {"1234", false},
      {"editor_", false},
      {"editor_Work", false},
      {"editor_abcdefghijk", false},
      {"fire fox", false},
      {"fire;fox", false},
      {std::string(41, 'a'), false},
  };
  for (const auto& [name, valid] : cases) {
    EXPECT_EQ(SnapInstallations::isValidInstanceName(name), valid) << name;
  }
}

TEST(SnapInstallationsTests, ReadsTheTopLevelVersionOfAManifest) {
  // An indented version line does not count, so the one of the app `a` is passed over. Quotes
  // around the value are removed, and a line without a value gives no version.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"name: firefox\nversion: 121.0-1\nsummary: x\n", "121.0-1"},
      {"name: a\nversion: '2.0'\n", "2.0"},
      {"name: a\nversion: \"3.1 beta\"\n", "3.1 beta"},
      {"name: a\napps:\n  a:\n    version: 9\n", std::nullopt},
      {"name: a\nversion:\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [manifest, version] : cases) {
    EXPECT_EQ(SnapInstallations::versionInManifest(manifest), version) << manifest;
  }
}

}  // namespace
}  // namespace corvane

/*
 * Checks when PathGate lets a path be removed while one application is being uninstalled. Each
 * test starts with a temporary machine holding Tool.app, describes the application being removed
 * as an UninstallTargetIdentity, and asks isSafeForUninstall about single paths. The verdict
 * depends on the path's location, on how its name relates to the identity, and on the
 * PlatformContext that says where the home and XDG folders are. The container test also depends on
 * the disk: it deletes the bundle halfway and expects the answer to change.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <CleanupTestSupport/AppFixture.hpp>

namespace corvane {
namespace {

using testing::AppFixture;
using testing::TemporaryDirectory;

// A container that records `recordedBundle` as its application's location.
PropertyValue::Dictionary metadata(const std::string& owner, const std::string& recordedBundle) {
  // The recorded location is an executable inside the bundle, so "/x/Tool.app" is stored as
  // "/x/Tool.app/Contents/MacOS/Main". Pass the bundle folder without a trailing slash.
  return AppFixture::containerMetadata(owner, recordedBundle + "/Contents/MacOS/Main");
}

class PathGateUninstallTests : public ::testing::Test {
 protected:
  // These members are initialised in declaration order: the fixture is built in root and the
  // bundle through the fixture, so reordering them would use an object before it exists.
  // GoogleTest makes a new instance for each test, which is why a test may delete its bundle
  // freely.
  TemporaryDirectory root;
  AppFixture fixture{root};
  std::string bundle = fixture.makeApp(fixture.applications(), "Tool.app", "com.example.tool");

  [[nodiscard]] std::string home(std::string_view relative) const {
    return fixture.homePath(relative);
  }
  [[nodiscard]] std::string support(std::string_view name) const {
    return home("Library/Application Support/" + std::string(name));
  }
  // The display name and bundle path stay fixed while the identifier and the verified paths vary,
  // so a changed verdict can be traced to one of those two. The bundle is passed as a path string,
  // and the identity stays usable after the folder is deleted.
  [[nodiscard]] UninstallTargetIdentity target(std::string bundleID = "com.example.tool",
                                               std::vector<std::string> verified = {}) const {
    return UninstallTargetIdentity(std::move(bundleID), "Tool Pro 2", bundle, verified);
  }
  // Judges with the fixture's unchanged context. A test that moves an XDG folder has to call
  // PathGate directly with its own copy.
  [[nodiscard]] bool safe(std::string_view path, const UninstallTargetIdentity& judged) const {
    return PathGate::isSafeForUninstall(path, judged, fixture.context);
  }
};

// Two conditions must hold together: the path is the identity's bundle or lies inside it, and the
// bundle's own name ends in ".app".
TEST_F(PathGateUninstallTests, TheTargetsOwnBundlePassesOnlyWhenItsPathNamesABundle) {
  EXPECT_TRUE(safe(bundle, target()));
  EXPECT_TRUE(safe(bundle + "/Contents/Info.plist", target()));
  // The suffix counts in any letter case, so "Loud.APP" is a bundle too.
  const std::string upper = fixture.makeApp(fixture.applications(), "Loud.APP", "com.example.l");
  EXPECT_TRUE(
      safe(upper + "/Contents", UninstallTargetIdentity("com.example.l", "Loud", upper, {})));
  // This folder exists and is recorded as the identity's bundle path, yet it fails along with its
  // contents because "Tool Folder" lacks the suffix. A wrongly recorded path therefore cannot open
  // an ordinary folder for removal.
  const std::string folder = root.makeFolder("system/Applications/Tool Folder");
  const UninstallTargetIdentity notABundle("com.example.tool", "Tool", folder, {});
  EXPECT_FALSE(safe(folder, notABundle));
  EXPECT_FALSE(safe(folder + "/data", notABundle));
  // Another target does not carry this bundle through.
  EXPECT_FALSE(safe(bundle, UninstallTargetIdentity("com.example.other", "Other",
                                                    fixture.applications() + "/Other.app", {})));
}

TEST_F(PathGateUninstallTests, OnlyAttributedPathsInThePerApplicationFoldersPass) {
  // By its spelling, "elsewhere/x" is just another path below Caches, which would pass. The link
  // leads into Applications, so the row holds only if the gate judges where the path really ends
  // up.
  root.makeLink("home/Library/Caches/elsewhere", root / "system/Applications");
  struct Case {
    std::string what;
    // A std::string keeps its length, so the row with a NUL byte carries the "b" after it as well.
    // That row appends std::string(1, '\0') because a plain "\0" literal would add nothing.
    std::string path;
    bool safe;
  };
  // Locations differ in strictness. Below Caches and Logs an arbitrary name passes, while
  // Application Support and the XDG folders also need a name belonging to the target. Names match
  // loosely: "tool-pro" fits "Tool Pro 2" despite the case, the hyphen and the missing number. A
  // short name is weaker: "TOOL" passes as a folder, but "Tool/Cache/x" does not, though "Tool Pro
  // 2/Cache/x" does. Flatpak folders and autostart entries accept the identifier alone, and a
  // Flatpak folder only as a whole.
  const std::vector<Case> cases = {
      {"a cache", home("Library/Caches/anything"), true},
      {"a log inside a folder", home("Library/Logs/anything/deeper.log"), true},
      {"another bundle", fixture.applications() + "/Other.app", false},
      {"inside a bundle in the Library", support("Other.app/Contents"), false},
      {"the home's Applications", home("Applications/Data"), false},
      {"a link into Applications", home("Library/Caches/elsewhere/x"), false},
      {"a Library root", home("Library/Caches"), false},
      {"Application Support itself", home("Library/Application Support"), false},
      {"the Library", home("Library"), false},
      {"Music", home("Music"), false},
      {"Documents", home("Documents/notes"), false},
      {"the system root", fixture.context.systemPath("/"), false},
      {"the shared folder", fixture.context.systemPath("/Users/Shared"), false},
      {"inside the shared folder", fixture.context.systemPath("/Users/Shared/Tool Data"), true},
      {"a property list", home("Library/Preferences/com.example.tool.plist"), true},
      {"a Preferences subfolder", home("Library/Preferences/com.example.tool"), false},
      {"a launch agent", home("Library/LaunchAgents/com.example.tool.plist"), true},
      {"a launch agent in capitals", home("Library/LaunchAgents/com.example.tool.PLIST"), false},
      {"Mail in another case", home("Library/MAIL/V10"), false},
      {"Keychains", home("Library/Keychains/login.keychain-db"), false},
      {"a vendor folder", support("Google"), false},
      {"inside a vendor folder", support("Google/Tool Pro 2"), false},
      {"the identifier", support("com.example.tool"), true},
      {"the display name", support("tool-pro"), true},
      {"the bundle name", support("TOOL"), true},
      {"inside the name's folder", support("Tool Pro 2/Cache/x"), true},
      {"inside a short name's folder", support("Tool/Cache/x"), false},
      {"a generic word", support("Support"), false},
      {"a single character", support("T"), false},
      {"an unrelated folder", support("Notes Keeper"), false},
      {"another identifier", support("com.example.other"), false},
      {"a NUL byte", home("Library/Caches/a") + std::string(1, '\0') + "b", false},
      {"an XDG cache of the identifier", home(".cache/com.example.tool/x"), true},
      {"an XDG cache of the name", home(".cache/tool-pro"), true},
      {"another XDG cache", home(".cache/fontconfig"), false},
      {"a keyring socket folder in the cache", home(".cache/keyring-A1B2"), false},
      {"the XDG cache folder", home(".cache"), false},
      {"XDG data of the identifier", home(".local/share/com.example.tool"), true},
      {"XDG data of the bundle name", home(".local/share/tool"), true},
      {"XDG data of a vendor", home(".local/share/Google"), false},
      {"the XDG data folder", home(".local/share"), false},
      {"the keyrings", home(".local/share/keyrings/login.keyring"), false},
      {"the keyrings folder of an app called so", home(".local/share/keyrings"), false},
      {"the Trash", home(".local/share/Trash/files/x"), false},
      {"the desktop entries", home(".local/share/applications/com.example.tool.desktop"), false},
      {"Flatpak's installations", home(".local/share/flatpak/app/com.example.tool"), false},
      {"XDG config of the display name", home(".config/Tool Pro 2/settings.json"), true},
      {"XDG config of the identifier", home(".config/com.example.tool"), true},
      {"another XDG config", home(".config/Notes Keeper"), false},
      {"the XDG config folder", home(".config"), false},
      {"XDG state of the identifier", home(".local/state/com.example.tool/app.log"), true},
      {"the XDG state folder", home(".local/state"), false},
      {"the local folder", home(".local"), false},
      {"a Flatpak folder of the identifier", home(".var/app/com.example.tool"), true},
      {"inside a Flatpak folder", home(".var/app/com.example.tool/config/x"), false},
      {"a Flatpak folder named like the app", home(".var/app/tool-pro"), false},
      {"another Flatpak folder", home(".var/app/com.example.other"), false},
      {"Flatpak's application folder", home(".var/app"), false},
      {"an autostart entry of the identifier", home(".config/autostart/com.example.tool.desktop"),
       true},
      {"an autostart entry of another identifier",
       home(".config/autostart/com.example.other.desktop"), false},
      {"an autostart entry named like the app", home(".config/autostart/tool-pro.desktop"), false},
      {"an autostart file not a desktop entry", home(".config/autostart/com.example.tool"), false},
      {"the autostart folder", home(".config/autostart"), false},
  };
  // No verified paths are given here, so a row can pass only through its location, the identifier,
  // the display name or the bundle name "Tool".
  const UninstallTargetIdentity judged = target();
  for (const Case& check : cases) {
    EXPECT_EQ(safe(check.path, judged), check.safe) << check.what;
  }
}

TEST_F(PathGateUninstallTests, XdgFoldersNamedElsewhereAreFollowedButNeverTheHomeItself) {
  // A copy, so that the fixture's context keeps its default folders.
  PlatformContext moved = fixture.context;
  moved.configHome = root / "xdg/config";
  moved.cacheHome = root / "xdg/cache";
  const UninstallTargetIdentity judged = target();
  EXPECT_TRUE(PathGate::isSafeForUninstall(root / "xdg/config/com.example.tool", judged, moved));
  EXPECT_TRUE(PathGate::isSafeForUninstall(root / "xdg/config/autostart/com.example.tool.desktop",
                                           judged, moved));
  // The root of an XDG folder is refused wherever it has been moved to.
  EXPECT_FALSE(PathGate::isSafeForUninstall(root / "xdg/cache", judged, moved));
  // The new setting replaces the default instead of adding to it: with configHome elsewhere,
  // ".config" in the home is no longer a configuration folder.
  EXPECT_FALSE(PathGate::isSafeForUninstall(home(".config/com.example.tool"), judged, moved));

  // A data folder set to the home (or above it) would make every home folder an app's own.
  for (const std::string& folder : {fixture.home(), root.path(), std::string("/")}) {
    PlatformContext hostile = fixture.context;
    hostile.dataHome = folder;
    // "Tool" and "com.example.tool" are names that pass directly below the usual data folder. With
    // dataHome set to the home, these two paths sit directly below it as well, and must still be
    // refused.
    EXPECT_FALSE(PathGate::isSafeForUninstall(home("Tool"), judged, hostile)) << folder;
    EXPECT_FALSE(PathGate::isSafeForUninstall(home("com.example.tool"), judged, hostile)) << folder;
  }
}

TEST_F(PathGateUninstallTests, BaseIdentifiersAndShownPathsAttributeFoldersNamesCannot) {
  // A helper's folders under its application's identifier.
  EXPECT_TRUE(safe(support("com.example.tool"), target("com.example.tool.helper")));
  // Dropping the last label of "com.example.tool.helper" gives "com.example.tool", which is
  // accepted above. Sharing only "com.example" is not enough.
  EXPECT_FALSE(safe(support("com.example.other"), target("com.example.tool.helper")));
  // A three-label folder ending in ".app" is a reverse-domain name, not a bundle.
  EXPECT_TRUE(safe(support("com.example.app"), target("com.example.app")));

  // "Notes Keeper" resembles neither the identifier nor a name of the target, so only its place in
  // the verified list can let it through. The vendor folder and the folder inside it are listed
  // too, and stay refused: the list does not override that rule.
  const std::string shown = support("Notes Keeper");
  const std::string vendor = support("Adobe");
  const std::string insideVendor = support("Adobe/Tool");
  const UninstallTargetIdentity verified =
      target("com.example.tool", {shown, vendor, insideVendor});
  EXPECT_TRUE(safe(shown, verified));
  EXPECT_FALSE(safe(vendor, verified));
  EXPECT_FALSE(safe(insideVendor, verified));
  // The same folder without the list, which proves that the list made the difference.
  EXPECT_FALSE(safe(shown, target()));
}

TEST_F(PathGateUninstallTests, AContainerPassesOnlyWhenItsFreshVerdictKeepsNoReason) {
  const std::string container = home("Library/Containers/com.example.tool");
  fixture.writeContainerMetadata(container, metadata("com.example.tool", bundle));
  // The group container gets the same metadata as the container, so the different verdicts at the
  // end come from its location alone.
  const std::string group = home("Library/Group Containers/com.example.tool");
  fixture.writeContainerMetadata(group, metadata("com.example.tool", bundle));

  EXPECT_TRUE(PathGate::isContainerPath(container, fixture.context));
  EXPECT_FALSE(PathGate::isContainerPath(home("Library/Containers"), fixture.context));
  // Outside the container folders there is no ownership to report, which is an empty optional and
  // not a low confidence.
  EXPECT_EQ(PathGate::freshContainerOwnership(home("Library/Caches/x"), fixture.context),
            std::nullopt);
  const std::optional<ContainerOwnership> installed =
      PathGate::freshContainerOwnership(container, fixture.context);
  // ASSERT ends the test here, before the next line would dereference an empty optional.
  ASSERT_TRUE(installed.has_value());
  EXPECT_EQ(installed->confidence, ContainerOwnershipConfidence::installedOwner);

  const UninstallTargetIdentity shown = target("com.example.tool", {container, group});
  // Its application is still installed: at move time that keeps it.
  EXPECT_FALSE(safe(container, shown));
  EXPECT_FALSE(safe(group, shown));
  EXPECT_FALSE(safe(home("Library/Containers"), shown));

  // Once the bundle is gone the verdict is a verified orphan of the target's own identifier.
  std::filesystem::remove_all(bundle);
  // The verdict is asked for again because it is worked out from the disk at each call. The value
  // read earlier still says installedOwner.
  EXPECT_EQ(PathGate::freshContainerOwnership(container, fixture.context)->confidence,
            ContainerOwnershipConfidence::verifiedOrphan);
  // The path now meets every condition: it is a whole container, its owner is a verified orphan
  // with the target's identifier, and it is in the verified list.
  EXPECT_TRUE(safe(container, shown));
  // Only the container as a whole.
  EXPECT_FALSE(safe(container + "/Data/file", shown));
  // An orphan verdict alone does not suffice when the path is missing from the verified list.
  EXPECT_FALSE(safe(container, target()));
  // A group container stays refused even when it is listed and its application is gone.
  EXPECT_FALSE(safe(group, shown));
}

}  // namespace
}  // namespace corvane

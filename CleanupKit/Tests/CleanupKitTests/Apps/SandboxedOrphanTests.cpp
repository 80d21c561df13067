// The leftovers of removed Flatpak and Snap applications: a folder in ~/.var/app or ~/snap is one
// only while no installation (the user's or the system's Flatpak installation, snapd) may hold
// its application, judged when the scan finds it, again by the Trash gate and again by the Trash
// run right before the move. Installations are fixture folders laid out as flatpak and snapd
// lay them out, read by the platform's installation readers.
#include <filesystem>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/OrphanScanner.hpp>
#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Execution/TrashExecutor.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupTestSupport/QuietTrashExecutor.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

constexpr std::size_t leftoverBytes = 80 * 1024;

class SandboxedOrphanTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  PlatformContext context = PlatformContext::forHome(root.makeFolder("home"), root / "system");

  SandboxedOrphanTests() { root.makeFolder("home/.local/share/Trash/files"); }

  // A folder of the application's with `bytes` of data.
  std::string appFolder(std::string_view relative, std::size_t bytes = leftoverBytes) const {
    root.writeFile("home/" + std::string(relative) + "/data/state.bin", std::string(bytes, 'x'));
    return root / ("home/" + std::string(relative));
  }
  // One deployed branch, as flatpak lays it out.
  void deployFlatpak(std::string_view installation, std::string_view id) const {
    const std::string branch =
        std::string(installation) + "/app/" + std::string(id) + "/x86_64/stable";
    root.makeFolder(branch + "/0123abcd/files");
    root.makeLink(branch + "/active", "0123abcd");
  }
  void installSnap(std::string_view name) const {
    root.writeFile("system/var/lib/snapd/snaps/" + std::string(name) + "_12.snap", "hsqs");
  }

  [[nodiscard]] std::vector<CleanableItem> scan() const {
    return OrphanScanner::scanSandboxedOrphans(context.homeDirectory,
                                               FlatpakInstallations::read(context),
                                               SnapInstallations::read(context), {}, {});
  }
};

TEST_F(SandboxedOrphanTests, OnlyFoldersOfApplicationsNoInstallationHoldsAreLeftovers) {
  const std::string goneFlatpak = appFolder(".var/app/org.gone.Editor");
  appFolder(".var/app/org.user.Notes");
  appFolder(".var/app/org.system.Maps");
  const std::string goneSnap = appFolder("snap/oldtool");
  appFolder("snap/spotify");
  deployFlatpak("home/.local/share/flatpak", "org.user.Notes");
  deployFlatpak("system/var/lib/flatpak", "org.system.Maps");
  installSnap("spotify");
  // Never leftovers: too small, the product's own, not a valid name, reached through a link.
  appFolder(".var/app/org.tiny.App", 1024);
  appFolder(".var/app/zir.oruziru.rod");
  appFolder(".var/app/Not-An-Id");
  appFolder("elsewhere/org.linked.App");
  root.makeLink("home/.var/app/org.linked.App", root / "home/elsewhere/org.linked.App");
  // Settings and data of applications elsewhere prove nothing.
  appFolder(".config/org.gone.Editor");
  appFolder(".local/share/oldtool");

  const std::vector<CleanableItem> items = scan();
  ASSERT_EQ(items.size(), 2u);
  const CleanableItem& flatpak = items[0];
  EXPECT_EQ(flatpak.path, goneFlatpak);
  EXPECT_EQ(flatpak.name, "Editor");
  EXPECT_EQ(flatpak.appName, "Editor");
  EXPECT_EQ(flatpak.displayTitle, "卸后保留数据 · Editor");
  EXPECT_EQ(flatpak.whatIsIt, OrphanScanner::flatpakLeftoverProof("org.gone.Editor"));
  EXPECT_NE(flatpak.whatIsIt.find("org.gone.Editor"), std::string::npos);
  EXPECT_EQ(flatpak.category, CleanupCategory::orphans);
  EXPECT_EQ(flatpak.risk, CleanupRisk::caution);
  EXPECT_FALSE(flatpak.isSelected);
  EXPECT_FALSE(flatpak.isLowRiskBulkEligible);
  EXPECT_GE(flatpak.bytes, leftoverBytes);
  EXPECT_EQ(items[1].path, goneSnap);
  EXPECT_EQ(items[1].whatIsIt, OrphanScanner::snapLeftoverProof("oldtool"));

  // An installation that could not be read completely may hold anything.
  FlatpakInstallations unreadable = FlatpakInstallations::read(context);
  unreadable.isComplete = false;
  SnapInstallations unreadableSnaps = SnapInstallations::read(context);
  unreadableSnaps.isComplete = false;
  EXPECT_TRUE(OrphanScanner::scanSandboxedOrphans(context.homeDirectory, unreadable,
                                                  unreadableSnaps, {}, {})
                  .empty());
}

TEST_F(SandboxedOrphanTests, TheGateAndTheTrashRunProveTheApplicationGoneAgain) {
  const std::string gone = appFolder(".var/app/org.gone.Editor");
  const std::string reinstalled = appFolder(".var/app/org.back.Again");
  const std::string goneSnap = appFolder("snap/oldtool");
  std::vector<CleanableItem> items = scan();
  ASSERT_EQ(items.size(), 3u);

  const auto gate = [&](const std::string& path) {
    return PathGate::isSafeOrphanToTrash(path, std::nullopt, std::nullopt, context);
  };
  EXPECT_TRUE(gate(gone));
  EXPECT_TRUE(gate(goneSnap));
  EXPECT_FALSE(gate(gone + "/data")) << "only the whole folder";
  EXPECT_FALSE(gate(gone + "/data/state.bin"));
  EXPECT_FALSE(gate(root / "home/.var/app"));
  EXPECT_FALSE(gate(root / "home/snap"));
  EXPECT_FALSE(gate(root / "home/.var/app/org.missing.App"));
  root.makeLink("home/alias", root / "home");
  EXPECT_FALSE(gate(root / "home/alias/.var/app/org.gone.Editor")) << "through a link";

  // Installed again after the scan: the gate and the run both keep it.
  deployFlatpak("system/var/lib/flatpak", "org.back.Again");
  EXPECT_FALSE(gate(reinstalled));
  ResourceMutationCoordinator leases;
  NotificationCenter center;
  TrashExecutor executor(testing::quietTrashConfiguration(context, leases, center));
  for (CleanableItem& item : items) {
    item.isSelected = true;
  }
  const CleanupResult result = executor.trash(items).get();
  EXPECT_EQ(result.failedPaths, std::vector<std::string>{reinstalled});
  EXPECT_TRUE(FileSystem::exists(reinstalled + "/data/state.bin"));
  EXPECT_FALSE(FileSystem::exists(gone));
  EXPECT_FALSE(FileSystem::exists(goneSnap));
  EXPECT_TRUE(FileSystem::exists(context.userTrashFolder() + "/org.gone.Editor/data/state.bin"));
  EXPECT_TRUE(FileSystem::exists(context.userTrashFolder() + "/oldtool/data/state.bin"));
}

}  // namespace
}  // namespace corvane

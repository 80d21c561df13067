// The leftovers of removed Flatpak and Snap applications: a folder in ~/.var/app or ~/snap is one
// only while no installation (the user's Flatpak installation, the system's default one or one
// its configuration adds, snapd) may hold its application, judged when the scan finds it, again by
// the Trash gate and again by the Trash run right before the move. Installations are fixture
// folders laid out as flatpak and snapd lay them out, read by the platform's installation readers.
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
                                               FlatpakInstallations::readAll(context),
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
  appFolder(".var/app/ZIR.Oruziru.Rod.Helper");
  appFolder(".var/app/com.corvane.Tool");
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

// Installed where the default folders do not show it: in a system installation the configuration
// adds, as a tried snap (its revision file a link to its folder) or mounted without a file. None
// of these applications' folders is a leftover, neither when scanned nor when moved.
TEST_F(SandboxedOrphanTests, ApplicationsOfConfiguredInstallationsAndTriedSnapsAreNoLeftovers) {
  const std::vector<std::string> kept = {appFolder(".var/app/org.card.Reader"),
                                         appFolder("snap/trying"), appFolder("snap/mounted")};
  const std::string gone = appFolder(".var/app/org.gone.Editor");
  root.writeFile("system/etc/flatpak/installations.d/card.conf",
                 "[Installation \"card\"]\nPath=/media/card/flatpak\n");
  deployFlatpak("system/media/card/flatpak", "org.card.Reader");
  root.makeFolder("home/work/trying/prime/meta");
  root.makeLink("system/var/lib/snapd/snaps/trying_x1.snap", root / "home/work/trying/prime");
  root.makeFolder("system/snap/mounted/5/meta");
  root.makeLink("system/snap/mounted/current", "5");

  const std::vector<CleanableItem> items = scan();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].path, gone);
  for (const std::string& folder : kept) {
    EXPECT_FALSE(PathGate::isSafeOrphanToTrash(folder, std::nullopt, std::nullopt, context))
        << folder;
  }

  // A leftover found before the card's configuration appeared is kept by the run all the same.
  CleanableItem stale = items[0];
  stale.path = kept[0];
  stale.isSelected = true;
  ResourceMutationCoordinator leases;
  NotificationCenter center;
  TrashExecutor executor(testing::quietTrashConfiguration(context, leases, center));
  EXPECT_EQ(executor.trash({stale}).get().failedPaths, std::vector<std::string>{kept[0]});
  EXPECT_TRUE(FileSystem::exists(kept[0] + "/data/state.bin"));

  // A configuration file flatpak would refuse proves nothing gone.
  root.writeFile("system/etc/flatpak/installations.d/broken.conf", "[Installation \"x\"]\n");
  EXPECT_TRUE(scan().empty());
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

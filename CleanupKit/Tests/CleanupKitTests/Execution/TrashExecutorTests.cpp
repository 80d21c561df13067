// The Trash executor over a fixture home with its freedesktop Trash: moves that a Trash client can
// restore, removal for good inside the Trash, the lease, the identity captures, folders swapped for
// links, cancellation and the orphan proof.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Execution/TrashExecutor.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupTestSupport/QuietTrashExecutor.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/TrashInfoFile.hpp>
#include <TestSupport/FolderEntries.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using testing::IsolatedMountChild;
using testing::PathGateFixture;
using testing::present;
using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

// Builds an item that is already selected, since the executor passes over unselected ones. The
// name also serves as the id, and `bytes` stands for the size found by a scan, which may differ
// from the size on disk.
CleanableItem selectedItem(std::string name, std::string path, CleanupCategory category,
                           std::uint64_t bytes = 0, std::vector<std::string> extraPaths = {}) {
  CleanableItem item;
  // The id copies the name before the next line moves it away; in the other order it would be read
  // from a moved-from string.
  item.id = name;
  item.name = std::move(name);
  item.path = std::move(path);
  item.category = category;
  item.bytes = bytes;
  item.extraPaths = std::move(extraPaths);
  item.isSelected = true;
  return item;
}

// Runs a real executor over a temporary home, with the inventories behind the orphan proof
// replaced by fields of the fixture. The replacements capture `this` and read those fields when
// called, so a test can fill them in its body after construction. Counters record how often the
// inventories are loaded, and `posted` records what was published.
class TrashExecutorTests : public ::testing::Test {
 protected:
  TrashExecutorTests() {
    root.makeFolder("home/Library/Caches");
    root.makeFolder("home/Documents");
    TrashExecutor::OrphanSources& sources = configuration.orphanSources;
    sources.installedApps = [this](const TrashExecutor::CancellationCheck&) {
      ++installedAppLoads;
      return installedApps;
    };
    sources.containers = [this](std::string_view, const std::vector<InstalledApp>&,
                                const TrashExecutor::CancellationCheck&) { return containers; };
    // Stands for the fresh look at one container, apart from the listing above. A path without an
    // entry in `freshVerdicts` comes back unreadable, so a test has to name each container it
    // wants seen as orphaned or owned.
    sources.inspectContainer = [this](std::string_view path, bool,
                                      const std::vector<InstalledApp>&) {
      ContainerOwnership verdict;
      verdict.path = std::string(path);
      const auto known = freshVerdicts.find(verdict.path);
      verdict.confidence =
          known == freshVerdicts.end() ? ContainerOwnershipConfidence::unreadable : known->second;
      return verdict;
    };
    sources.cliTools = [this](const TrashExecutor::CancellationCheck&) {
      ++cliInventoryLoads;
      // One default tool makes the inventory non-empty, which the check below demands before it
      // confirms any folder as orphaned.
      return std::vector<CliTool>(1);
    };
    sources.isVerifiedCLIDataOrphan = [this](std::string_view path,
                                             const std::optional<std::vector<CliTool>>& tools,
                                             std::string_view) {
      // A folder counts as left behind only if the tool list is present, is not empty and the test
      // named the folder in `goneToolFolders`.
      return tools && !tools->empty() && goneToolFolders.contains(std::string(path));
    };
    observation = center.addObserver(std::string(CleanupResourceEvents::didChange),
                                     [this](const Notification& notification) {
                                       // Each notification adds one list, so a single notification
                                       // with two paths, {{a, b}}, can be told from two
                                       // notifications with one path each, {{a}, {b}}.
                                       posted.push_back(CleanupResourceEvents::paths(notification));
                                     });
  }

  // Builds the executor anew for each run, so guards and hooks that a test has just put into
  // `configuration` take effect. Waiting for the result here keeps the executor and the test's
  // locals, which those hooks capture by reference, alive until the work is over.
  CleanupResult run(std::vector<CleanableItem> items, TrashExecutor::ProgressHandler progress = {},
                    CancellationToken cancellation = {}) {
    TrashExecutor executor(configuration);
    return executor.trash(std::move(items), std::move(progress), std::move(cancellation)).get();
  }

  std::string trash() const { return fixture.trash(); }
  // The trash path names the "files" folder, and info files lie in its sibling "info": for
  // "old.txt" this gives ".../Trash/info/old.txt.trashinfo".
  std::string info(std::string_view name) const {
    return Path::deletingLastComponent(trash()) + "/info/" + std::string(name) +
           std::string(TrashInfoFile::extension);
  }

  // The order of these members matters. They are built from top to bottom, and `fixture` needs
  // `root`, while `configuration` needs the fixture's context, the coordinator and the
  // notification center. They are destroyed from the bottom up, so `observation` goes before
  // `posted` and `center`.
  TemporaryDirectory root;
  PathGateFixture fixture{root};
  ResourceMutationCoordinator coordinator;
  NotificationCenter center;
  TrashExecutor::Configuration configuration =
      testing::quietTrashConfiguration(fixture.context, coordinator, center);
  // Holds one default entry because an empty list counts as an unknown one and blocks every
  // orphan; a test for that case clears it.
  std::vector<InstalledApp> installedApps = std::vector<InstalledApp>(1);
  std::vector<ContainerOwnership> containers;
  std::map<std::string, ContainerOwnershipConfidence> freshVerdicts;
  std::set<std::string> goneToolFolders;
  int installedAppLoads = 0;
  int cliInventoryLoads = 0;
  std::vector<std::vector<std::string>> posted;
  // Holds the subscription made in the constructor; being declared last, it is destroyed while the
  // list its callback writes to still exists.
  Connection observation;
};

TEST_F(TrashExecutorTests, MovesItemsToTheTrashWhereAClientCanRestoreThem) {
  const std::string file = root.writeFile("home/Library/Caches/App/blob", "12345");
  const std::string folder = root.makeFolder("home/Library/Caches/Other");
  root.writeFile("home/Library/Caches/Other/a", "abc");
  std::vector<double> progress;
  // The two items carry opposite sizes: the file claims 0 bytes but holds 5, and the folder claims
  // 4096. The total of 4101 therefore shows which source was used for each.
  const CleanupResult result =
      run({selectedItem("blob", file, CleanupCategory::userCache),
           selectedItem("Other", folder, CleanupCategory::userCache, 4096)},
          [&](double fraction) { progress.push_back(fraction); });

  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(result.cleanedCount, 2);
  EXPECT_EQ(result.trashedPaths, (std::vector<std::string>{file, folder}));
  EXPECT_EQ(result.succeededPaths, (std::vector<std::string>{file, folder}));
  // The file counts with its measured size; the folder, measured as 0, with its scanned size.
  EXPECT_EQ(result.movedToTrashBytes, 5u + 4096u);
  // A move within the home frees no space, so the bytes count as moved and not as freed.
  EXPECT_EQ(result.freedBytes, 0u);
  // The fractions are finished items over selected ones, 0/2, 1/2 and 2/2, with the first reported
  // before any item is done.
  EXPECT_EQ(progress, (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_FALSE(present(file));
  EXPECT_EQ(FileSystem::readFile(trash() + "/Other/a").valueOr(""), "abc");
  // A Trash client finds the original place through the percent-encoded Path line of the info
  // file, so the move has to write that record as well as rename the file.
  const std::string record = FileSystem::readFile(info("blob")).valueOr("");
  EXPECT_NE(record.find("Path=" + TrashInfoFile::percentEncoded(file) + "\n"), std::string::npos)
      << record;
  // Both paths arrive in one notification for the run, not in one per item.
  EXPECT_EQ(posted, (std::vector<std::vector<std::string>>{{file, folder}}));
  EXPECT_EQ(coordinator.leaseCount(), 0u);
}

TEST_F(TrashExecutorTests, AnEmptyOrSkippedSelectionTouchesNothing) {
  const std::string file = root.writeFile("home/Library/Caches/App/blob", "x");
  CleanableItem unselected = selectedItem("blob", file, CleanupCategory::userCache);
  unselected.isSelected = false;
  CleanableItem skipped = selectedItem("blob", file, CleanupCategory::userCache);
  skipped.risk = CleanupRisk::skip;
  // A lease on the same path would turn any real run into the busy result.
  const std::optional<UUID> held = coordinator.acquire({file});
  ASSERT_TRUE(held);
  bool reported = false;
  const CleanupResult result = run({unselected, skipped}, [&](double) { reported = true; });
  EXPECT_EQ(result.cleanedCount, 0);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_TRUE(result.failedPaths.empty());
  // Not even the starting 0.0 is reported when nothing is left to do.
  EXPECT_FALSE(reported);
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(present(file));
  // The one remaining lease is the test's own, taken above.
  EXPECT_EQ(coordinator.leaseCount(), 1u);
}

TEST_F(TrashExecutorTests, ALeaseHeldElsewhereFailsEveryPathAsBusy) {
  const std::string first = root.writeFile("home/Library/Caches/App/one", "1");
  const std::string second = root.writeFile("home/Library/Caches/App/two", "2");
  const std::string third = root.writeFile("home/Library/Caches/Else/three", "3");
  // The lease covers only the App folder, yet the item in Else fails too: the run asks for all its
  // paths in a single lease and does nothing if that is refused.
  const std::optional<UUID> held = coordinator.acquire({fixture.homePath("Library/Caches/App")});
  ASSERT_TRUE(held);
  const CleanupResult result =
      run({selectedItem("App", first, CleanupCategory::userCache, 0, {second}),
           selectedItem("Else", third, CleanupCategory::userCache)});
  // The run gives one error for the refused lease but one failure per path, extra paths included,
  // in the order of the selection.
  EXPECT_EQ(result.errors, (std::vector<std::string>{"resource_mutation_busy"}));
  EXPECT_EQ(result.failedPaths, (std::vector<std::string>{first, second, third}));
  ASSERT_EQ(result.failures.size(), 3u);
  // The failure is named after its own path, "two", not after the item "App" that brought it in as
  // an extra path.
  EXPECT_EQ(result.failures[1].name, "two");
  for (const CleanupFailure& failure : result.failures) {
    EXPECT_EQ(failure.kind, CleanupFailureKind::busy);
    EXPECT_TRUE(failure.detail.empty());
  }
  EXPECT_TRUE(result.succeededPaths.empty());
  EXPECT_TRUE(present(first) && present(second) && present(third));
  EXPECT_TRUE(posted.empty());
  coordinator.release(*held);
}

TEST_F(TrashExecutorTests, TrashItemsAreRemovedForGoodWithTheirInfoFiles) {
  const std::string file = root.writeFile("home/.local/share/Trash/files/old.txt", "12345");
  root.writeFile("home/.local/share/Trash/info/old.txt.trashinfo", "[Trash Info]\n");
  ASSERT_TRUE(present(info("old.txt")));
  const std::string folder = root.makeFolder("home/.local/share/Trash/files/project");
  root.writeFile("home/.local/share/Trash/files/project/src/deep/a.c", "int a;");
  // The folder to be removed holds a link to this place, so a removal that followed links would
  // delete the user's notes.
  const std::string outside = root.writeFile("home/Documents/keep/notes.txt", "mine");
  root.makeLink("home/.local/share/Trash/files/project/src/docs",
                fixture.homePath("Documents/keep"));
  root.writeFile("home/.local/share/Trash/info/project.trashinfo", "[Trash Info]\n");
  const std::string other = root.writeFile("home/.local/share/Trash/files/kept.txt", "kept");

  // All three items lie in the Trash, but only the first two have the trash category. The category
  // decides between removal and a move, not the place alone.
  const CleanupResult result = run({selectedItem("old.txt", file, CleanupCategory::trash),
                                    selectedItem("project", folder, CleanupCategory::trash, 777),
                                    selectedItem("kept.txt", other, CleanupCategory::userCache)});

  EXPECT_TRUE(result.failures.empty()) << (result.errors.empty() ? "" : result.errors.front());
  EXPECT_EQ(result.cleanedCount, 3);
  // 5 bytes measured for the file plus the 777 scanned for the folder make 782 freed; the 4 bytes
  // of "kept.txt" are only moved and counted apart.
  EXPECT_EQ(result.freedBytes, 5u + 777u);
  EXPECT_EQ(result.movedToTrashBytes, 4u);
  EXPECT_FALSE(present(file));
  EXPECT_FALSE(present(folder));
  EXPECT_FALSE(present(info("old.txt")));
  EXPECT_FALSE(present(info("project")));
  // What a link inside the removed folder pointed to is untouched.
  EXPECT_EQ(FileSystem::readFile(outside).valueOr(""), "mine");
  // An item of another category in the Trash is moved, never removed.
  EXPECT_FALSE(present(other));
  const std::vector<std::string> left = testing::sortedEntryNames(trash());
  ASSERT_EQ(left.size(), 1u);
  // The item already sits in the Trash under the name "kept.txt", so the move has to give it
  // another name, here one with a suffix after a dot.
  EXPECT_TRUE(left.front().starts_with("kept.txt.")) << left.front();
  EXPECT_EQ(FileSystem::readFile(trash() + "/" + left.front()).valueOr(""), "kept");
}

TEST_F(TrashExecutorTests, ALinkToTheTrashInsideItIsRemovedAsTheLinkAlone) {
  const std::string loop = root.makeLink("home/.local/share/Trash/files/loop", trash());
  const std::string file = root.writeFile("home/.local/share/Trash/files/a.txt", "a");
  // This file is the witness: following the link would lead back into the Trash folder and take
  // the unselected file along.
  root.writeFile("home/.local/share/Trash/files/unselected.txt", "u");
  const CleanupResult result = run({selectedItem("loop", loop, CleanupCategory::trash),
                                    selectedItem("a.txt", file, CleanupCategory::trash)});
  EXPECT_TRUE(result.failures.empty()) << (result.errors.empty() ? "" : result.errors.front());
  EXPECT_EQ(result.succeededPaths, (std::vector<std::string>{loop, file}));
  EXPECT_EQ(testing::sortedEntryNames(trash()), (std::vector<std::string>{"unselected.txt"}));
}

TEST_F(TrashExecutorTests, AFileSwappedBetweenTheIdentityCapturesStaysInPlace) {
  const std::string file = root.writeFile("home/Library/Caches/App/blob", "old");
  // The guard serves as a hook that runs between the two captures. It reports nothing in use, so
  // the refusal that follows can come only from the changed identity.
  configuration.occupancyGuard = [&](const std::string& path) {
    // The old file is renamed and not deleted, so its inode stays taken and the new file cannot be
    // given the same number, which could make the two look alike.
    EXPECT_EQ(std::rename(path.c_str(), (path + ".moved").c_str()), 0);
    root.writeFile("home/Library/Caches/App/blob", "new");
    return std::optional<std::string>();
  };
  const CleanupResult result = run({selectedItem("blob", file, CleanupCategory::userCache)});
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].kind, CleanupFailureKind::changed);
  EXPECT_EQ(result.failures[0].detail, "target_identity_changed");
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{"blob · " + file + ": 路径身份已变化，已拒绝清理：" + file}));
  EXPECT_EQ(result.cleanedCount, 0);
  // The new file must still be there with its own content: it has the right path but is not the
  // file that was checked.
  EXPECT_EQ(FileSystem::readFile(file).valueOr(""), "new");
  EXPECT_TRUE(testing::sortedEntryNames(trash()).empty());
  EXPECT_TRUE(posted.empty());
}

// The folder checked by the identity captures is swapped after them, just before the move: the
// move must rename out of the captured folder or not at all.
TEST_F(TrashExecutorTests, AFolderSwappedAfterTheChecksIsNeverMovedFrom) {
  struct Case {
    std::string name;
    std::function<void(const std::string& folder)> swap;
  };
  // The personal file has the same name as the cache item, so a move that went by the path would
  // find it through the swapped-in link and take it.
  const std::string mine = root.writeFile("home/Documents/blob", "personal");
  const std::vector<Case> cases = {
      {"a link to Documents",
       [&](const std::string& folder) {
         ASSERT_EQ(std::rename(folder.c_str(), (folder + ".old").c_str()), 0);
         root.makeLink("home/Library/Caches/App", fixture.homePath("Documents"));
       }},
      {"a new folder holding the same name",
       [&](const std::string& folder) {
         ASSERT_EQ(std::rename(folder.c_str(), (folder + ".old").c_str()), 0);
         root.writeFile("home/Library/Caches/App/blob", "new");
       }},
  };
  // Copied once before the loop. Taken inside it, the second round would wrap the first round's
  // hook, which has already swapped folders, instead of the real move.
  const TrashExecutor::Recycle live = configuration.recycle;
  for (const Case& swapped : cases) {
    SCOPED_TRACE(swapped.name);
    // Clears the link and the "App.old" folder that an earlier case left behind. Removing a tree
    // this way deletes a link itself and does not go into its target, so Documents stays whole.
    std::filesystem::remove_all(fixture.homePath("Library/Caches"));
    const std::string file = root.writeFile("home/Library/Caches/App/blob", "old");
    configuration.recycle = [&](const ExecutionIdentitySnapshot& captured) {
      // The swap happens inside the move step, after the identity captures have passed. For
      // ".../App/blob" the folder to swap is ".../App".
      swapped.swap(Path::deletingLastComponent(captured.standardizedPath));
      return live(captured);
    };
    const CleanupResult result = run({selectedItem("blob", file, CleanupCategory::userCache)});
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].kind, CleanupFailureKind::changed);
    EXPECT_EQ(result.failures[0].detail, "target_identity_changed");
    EXPECT_EQ(result.errors, (std::vector<std::string>{"blob · " + file +
                                                       ": 路径身份已变化，已拒绝清理：" + file}));
    EXPECT_EQ(FileSystem::readFile(mine).valueOr(""), "personal");
    // The file that was captured now lies in the renamed folder and must be untouched there too;
    // the move may not chase it to its new place.
    EXPECT_EQ(FileSystem::readFile(fixture.homePath("Library/Caches/App.old/blob")).valueOr(""),
              "old");
    EXPECT_TRUE(testing::sortedEntryNames(trash()).empty());
    EXPECT_TRUE(posted.empty());
  }
}

// A bind mount shares the device of its source, so only the mount table and mount ids tell it.
// Whether the item is the mount or holds it, nothing is moved or removed and the source keeps
// its files.
TEST_F(TrashExecutorTests, ItemsHoldingAMountPointAreNeitherMovedNorRemoved) {
  const std::string source = root.writeFile("source/precious", "keep");
  const std::string cache = root.makeFolder("home/Library/Caches/App/mounted");
  root.writeFile("home/Library/Caches/App/own", "o");
  const std::string mountedCache = root.makeFolder("home/Library/Caches/Mounted");
  const std::string trashed = root.makeFolder("home/.local/share/Trash/files/project/mounted");
  root.writeFile("home/.local/share/Trash/files/project/a", "a");
  root.writeFile("home/.local/share/Trash/info/project.trashinfo", "[Trash Info]\n");
  const std::string app = fixture.homePath("Library/Caches/App");
  const std::string project = trash() + "/project";
  // The mounts are made in a child so that they do not reach the test process. The body reports by
  // text: the first check that fails returns its reason, and an empty text means all passed.
  EXPECT_TRUE(IsolatedMountChild::run([&]() -> std::string {
    // These folders give the three shapes to refuse: a mount inside a cache item, an item that is
    // itself the mount, and a mount inside an item already in the Trash.
    for (const std::string& folder : {cache, mountedCache, trashed}) {
      if (std::string failed = IsolatedMountChild::bind(root / "source", folder); !failed.empty()) {
        return failed;
      }
    }
    const CleanupResult result =
        run({selectedItem("App", app, CleanupCategory::userCache),
             selectedItem("Mounted", mountedCache, CleanupCategory::userCache),
             selectedItem("project", project, CleanupCategory::trash)});
    if (!result.succeededPaths.empty()) {
      return "moved or removed " + result.succeededPaths.front();
    }
    for (const CleanupFailure& failure : result.failures) {
      if (failure.kind != CleanupFailureKind::protectedResource ||
          failure.detail != "cleanup_mount_point") {
        return "unexpected failure for " + failure.path + ": " + failure.detail;
      }
    }
    // Each item must be refused once. Without this count, the loop above would also pass if an
    // item had been dropped without any failure.
    if (result.failures.size() != 3 ||
        result.errors[0] != "App · " + app + ": cleanup_mount_point") {
      return "unexpected errors: " + (result.errors.empty() ? "" : result.errors.front());
    }
    // Files beside the mounts are checked as well, since a refusal halfway through could already
    // have moved or removed them.
    if (!present(app + "/own") || !present(project + "/a") || !present(info("project"))) {
      return "the items were touched";
    }
    return present(cache + "/precious") ? "" : "the mount went away";
  }));
  // Read through its real path outside the child, so this shows the source's own content and not
  // what a mount displays.
  EXPECT_EQ(FileSystem::readFile(source).valueOr(""), "keep");
}

// Removal for good stops at the first entry it cannot remove; the item's info file stays so the
// Trash still lists what is left, and the item is reported failed.
TEST_F(TrashExecutorTests, ARemovalThatStopsPartWayKeepsTheInfoFile) {
  // The root user is not held back by permission bits, so the locked folder below stops a removal
  // only when the test runs as an ordinary user.
  const TemporaryDirectory shared = TemporaryDirectory::forUnprivilegedUser();
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const std::string home = shared / "home";
    const std::string files = home + "/.local/share/Trash/files";
    const std::string infoFile = home + "/.local/share/Trash/info/.npm.trashinfo";
    for (const std::string& folder : {files + "/.npm/_cacache/locked", files + "/.npm/_logs",
                                      home + "/.local/share/Trash/info"}) {
      if (!FileSystem::createDirectories(folder, 0700)) {
        return "fixture " + folder;
      }
    }
    // The entry is written before the mode change, since a folder set to 0500 can be read and
    // entered but accepts no new names. For the same reason nothing can be deleted from it, which
    // makes the later removal fail there.
    if (!FileSystem::writeAtomically(files + "/.npm/_logs/debug.log", "log") ||
        !FileSystem::writeAtomically(files + "/.npm/_cacache/locked/entry", "e") ||
        !FileSystem::writeAtomically(infoFile, "[Trash Info]\n") ||
        ::chmod((files + "/.npm/_cacache/locked").c_str(), 0500) != 0) {
      return "fixture files";
    }
    // The fixture's own configuration points at another home, so this run needs one built for the
    // shared folder. It still uses the fixture's coordinator and notification center.
    TrashExecutor::Configuration own =
        testing::quietTrashConfiguration(PlatformContext::forHome(home), coordinator, center);
    TrashExecutor executor(own);
    const CleanupResult result =
        executor.trash({selectedItem(".npm", files + "/.npm", CleanupCategory::trash)}).get();
    // Part of the tree may be gone by now, but the item is still reported as one failed path, with
    // no partial success.
    if (!result.succeededPaths.empty() || result.failedPaths != std::vector{files + "/.npm"} ||
        result.failures.size() != 1 ||
        result.failures[0].kind != CleanupFailureKind::permissionDenied) {
      return "not reported as a failed removal";
    }
    if (!present(infoFile)) {
      return "the info file went before the item";
    }
    return present(files + "/.npm/_cacache/locked/entry") ? "" : "the locked entry went";
  }));
}

TEST_F(TrashExecutorTests, LargeTrashFoldersGoWithTheirInfoFilesAndMissingInfoIsNoError) {
  const std::string big = root.makeFolder("home/.local/share/Trash/files/big");
  for (int index = 0; index < 3000; ++index) {
    // The remainder spreads 3000 files over seven subfolders, "0" to "6", so file 10 becomes
    // "3/f10". The number in the file name keeps all names distinct.
    root.writeFile("home/.local/share/Trash/files/big/" + std::to_string(index % 7) + "/f" +
                       std::to_string(index),
                   "x");
  }
  root.writeFile("home/.local/share/Trash/info/big.trashinfo", "[Trash Info]\n");
  // This file has no info file. Its removal must count as a success, because there is simply no
  // record to delete with it.
  const std::string unrecorded = root.writeFile("home/.local/share/Trash/files/unrecorded", "u");
  const CleanupResult result =
      run({selectedItem("big", big, CleanupCategory::trash),
           selectedItem("unrecorded", unrecorded, CleanupCategory::trash)});
  EXPECT_TRUE(result.failures.empty()) << (result.errors.empty() ? "" : result.errors.front());
  EXPECT_EQ(result.cleanedCount, 2);
  EXPECT_TRUE(testing::sortedEntryNames(trash()).empty());
  EXPECT_FALSE(present(info("big")));
}

// A Trash whose folders are open to others may hold entries planted by someone else.
TEST_F(TrashExecutorTests, NothingIsRemovedFromATrashOpenToOthers) {
  const std::string file = root.writeFile("home/.local/share/Trash/files/old.txt", "x");
  // The mode is loosened only after the item is written, and on the "files" folder itself: the
  // refusal concerns the Trash folder, whatever the item's own permissions.
  ASSERT_EQ(::chmod(trash().c_str(), 0777), 0);
  const CleanupResult result = run({selectedItem("old.txt", file, CleanupCategory::trash)});
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].detail, "cleanup_trash_unsafe");
  EXPECT_TRUE(present(file));
}

// A folder the gate trusts by its entries, swapped for a link into Documents after the scan: the
// written path still passes, only the location the move would take is refused.
TEST_F(TrashExecutorTests, AFolderSwappedForALinkIntoDocumentsIsRefused) {
  struct Case {
    std::string folder;
    std::string entry;
  };
  for (const Case& swapped : std::vector<Case>{{"Library/LaunchAgents", "com.example.agent.plist"},
                                               {".local/bin", "tool"}}) {
    SCOPED_TRACE(swapped.folder);
    // For the second case this creates "Documents/tool.d/tool" and links ".local/bin" to
    // "Documents/tool.d", so ".local/bin/tool" looks like an installed tool but is the personal
    // file.
    const std::string mine =
        root.writeFile("home/Documents/" + swapped.entry + ".d/" + swapped.entry, "personal");
    root.makeLink("home/" + swapped.folder, Path::deletingLastComponent(mine));
    const std::string path = fixture.homePath(swapped.folder + "/" + swapped.entry);
    // Without this check the test could pass for the wrong reason, with the gate refusing the path
    // as written and the link playing no part.
    ASSERT_TRUE(PathGate::isSafeToTrash(path, std::nullopt, fixture.context));

    const CleanupResult result = run({selectedItem(swapped.entry, path, CleanupCategory::temp)});
    EXPECT_EQ(result.errors, (std::vector<std::string>{swapped.entry + ": 安全策略拒绝：" + path}));
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].kind, CleanupFailureKind::protectedResource);
    EXPECT_EQ(FileSystem::readFile(mine).valueOr(""), "personal");
  }
  EXPECT_TRUE(testing::sortedEntryNames(trash()).empty());
}

TEST_F(TrashExecutorTests, CancellationStopsTheItemAndLeavesLaterItemsUnreported) {
  const std::string first = root.writeFile("home/Library/Caches/App/one", "1");
  const std::string second = root.writeFile("home/Library/Caches/App/two", "2");
  const std::string later = root.writeFile("home/Library/Caches/Later/three", "3");
  CancellationSource source;
  // Cancels from within the handling of the first path. That path is still moved, the second path
  // of the same item is reported as cancelled, and the next item is not started, so it appears in
  // no list.
  configuration.occupancyGuard = [&](const std::string&) {
    source.request_stop();
    return std::optional<std::string>();
  };
  const CleanupResult result =
      run({selectedItem("App", first, CleanupCategory::userCache, 0, {second}),
           selectedItem("Later", later, CleanupCategory::userCache)},
          {}, source.get_token());
  EXPECT_EQ(result.succeededPaths, (std::vector<std::string>{first}));
  EXPECT_EQ(result.failedPaths, (std::vector<std::string>{second}));
  EXPECT_EQ(result.errors, (std::vector<std::string>{"App: 已取消，未处理 " + second}));
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].kind, CleanupFailureKind::cancelled);
  // An item counts as cleaned only if all its paths went; here one of two did.
  EXPECT_EQ(result.cleanedCount, 0);
  // The first path did move and is listed as succeeded, but it is left out here because its item
  // was not completed.
  EXPECT_TRUE(result.trashedPaths.empty());
  EXPECT_TRUE(present(second) && present(later));
  // The move is published despite the cancellation, because that file is gone from its old place
  // and observers need to know.
  EXPECT_EQ(posted, (std::vector<std::vector<std::string>>{{first}}));
}

TEST_F(TrashExecutorTests, EachRefusalIsRecordedForItsPathAndTheRunGoesOn) {
  const std::string moved = root.writeFile("home/Library/Caches/App/moved", "m");
  // Only the path is formed; the file is not created, so this extra path fails as missing while
  // the item's main path can still move.
  const std::string missing = fixture.homePath("Library/Caches/App/gone");
  const std::string busy = root.writeFile("home/Library/Caches/Busy/data", "b");
  const std::string denied = root.writeFile("home/Library/Caches/Denied/data", "d");
  // Refuses exactly one path. The text it returns is carried unchanged into both the error line
  // and the failure's detail.
  configuration.occupancyGuard = [&](const std::string& path) {
    return path == busy ? std::optional<std::string>("held_by_test") : std::nullopt;
  };
  const TrashExecutor::Recycle live = configuration.recycle;
  // Fails one path as a rename without permission would and hands the rest to the real move. The
  // return type is written out because the two returns yield different types, which a lambda
  // cannot deduce by itself.
  configuration.recycle = [&](const ExecutionIdentitySnapshot& captured) -> Status {
    if (captured.standardizedPath == denied) {
      return Unexpected(PlatformError::posix(EACCES, "rename"));
    }
    return live(captured);
  };
  const CleanupResult result =
      run({selectedItem("App", moved, CleanupCategory::userCache, 0, {missing}),
           selectedItem("Busy", busy, CleanupCategory::userCache),
           selectedItem("Denied", denied, CleanupCategory::userCache)});
  EXPECT_EQ(result.succeededPaths, (std::vector<std::string>{moved}));
  // The failed paths follow the order of the selection, and each failed at a different stage: a
  // missing path, the occupancy guard and the move itself.
  EXPECT_EQ(result.failedPaths, (std::vector<std::string>{missing, busy, denied}));
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{
                "App: 路径不存在：" + missing,
                "Busy · " + busy + ": held_by_test",
                "Denied · " + denied + ": " + PlatformError::posix(EACCES, "rename").message,
            }));
  ASSERT_EQ(result.failures.size(), 3u);
  EXPECT_EQ(result.failures[0].kind, CleanupFailureKind::missing);
  EXPECT_EQ(result.failures[1].kind, CleanupFailureKind::inUse);
  EXPECT_EQ(result.failures[1].detail, "held_by_test");
  EXPECT_EQ(result.failures[2].kind, CleanupFailureKind::permissionDenied);
  // The item with a failed path is not counted, but its moved path is published.
  EXPECT_EQ(result.cleanedCount, 0);
  EXPECT_EQ(posted, (std::vector<std::vector<std::string>>{{moved}}));
}

TEST_F(TrashExecutorTests, TheInUseGuardsHoldBackWhatTheyRefuse) {
  const std::string toolData = root.writeFile("home/.codex/sessions/log", "s");
  const std::string browserCache =
      root.writeFile("home/Library/Caches/Google/Chrome/Default/Cache/data", "c");
  const std::string cache = root.writeFile("home/Library/Caches/Plain/data", "p");
  // The guard gets fixed answers in place of a look at the machine, so the test does not depend on
  // which browsers are running. Only Chrome counts as in use, and the second probe calls every
  // path idle.
  configuration.browserCleanupGuard = BrowserCleanupGuard(
      [](BrowserBrand brand) {
        return brand == BrowserBrand::chrome ? BrowserCleanupActivity::inUse
                                             : BrowserCleanupActivity::idle;
      },
      [](const std::string&) { return BrowserCleanupActivity::idle; });
  const std::string sessions = fixture.homePath(".codex/sessions");
  const CleanupResult result = run({selectedItem("sessions", sessions, CleanupCategory::aiApps),
                                    selectedItem("Chrome", browserCache, CleanupCategory::browsers),
                                    selectedItem("Plain", cache, CleanupCategory::userCache)});
  const std::string running = BrowserCleanupGuard::Refusal::running(BrowserBrand::chrome);
  // Tool data outside the tools' caches is left to the AI tool data cleanup.
  EXPECT_EQ(result.errors, (std::vector<std::string>{
                               "sessions · " + sessions + ": ai_cleanup_dedicated_preview_required",
                               "Chrome · " + browserCache + ": " + running}));
  ASSERT_EQ(result.failures.size(), 2u);
  // The two refusals differ in kind: the tool data is protected whether or not the tool runs,
  // while the browser cache is held back only because the browser is in use.
  EXPECT_EQ(result.failures[0].kind, CleanupFailureKind::protectedResource);
  EXPECT_TRUE(result.failures[0].detail.empty());
  EXPECT_EQ(result.failures[1].kind, CleanupFailureKind::inUse);
  EXPECT_EQ(result.failures[1].detail, running);
  EXPECT_TRUE(present(toolData) && present(browserCache));
  // The plain cache moves in the same run, so a refusal by either guard holds back just its own
  // item.
  EXPECT_EQ(result.succeededPaths, (std::vector<std::string>{cache}));
}

TEST_F(TrashExecutorTests, OrphansMoveOnlyWithAFreshProofThatTheirOwnerIsGone) {
  const std::string leftover = root.writeFile("home/Library/Caches/com.gone.app/cache.db", "x");
  const std::string returned = root.writeFile("home/Library/Caches/com.back.app/cache.db", "y");
  const std::string container = root.makeFolder("home/Library/Containers/com.back.app");
  const std::string toolData = root.writeFile("home/.aider/history", "h");
  const std::string keptToolData = root.writeFile("home/.grok/history", "h");
  // Both containers are listed as verified orphans, so the listing alone would let both
  // applications' leftovers go. Only the fresh verdicts below tell them apart.
  ContainerOwnership gone("container-gone", "com.gone.app", {}, {}, {},
                          ContainerOwnershipConfidence::verifiedOrphan, {}, {}, {}, {}, false);
  ContainerOwnership back("container-back", "com.back.app", {}, {}, {},
                          ContainerOwnershipConfidence::verifiedOrphan, {}, {}, {}, {}, false);
  containers = {gone, back};
  // The owner of com.back.app was reinstalled since the scan: the fresh look says so.
  freshVerdicts = {{"container-gone", ContainerOwnershipConfidence::verifiedOrphan},
                   {"container-back", ContainerOwnershipConfidence::installedOwner},
                   {container, ContainerOwnershipConfidence::installedOwner}};
  // Only one of the two tool folders is confirmed as left behind; ".grok" is missing here and must
  // therefore stay.
  goneToolFolders = {fixture.homePath(".aider")};
  const std::string gonePath = fixture.homePath("Library/Caches/com.gone.app");
  const std::string backPath = fixture.homePath("Library/Caches/com.back.app");
  // The five items cover two leftovers tied to a listed container, a container folder itself and
  // two tool data folders. Two have a full proof, and the other three must fail without stopping
  // the run.
  const CleanupResult result =
      run({selectedItem("com.gone.app", gonePath, CleanupCategory::orphans),
           selectedItem("com.back.app", backPath, CleanupCategory::orphans),
           selectedItem("com.back.app", container, CleanupCategory::orphans),
           selectedItem(".aider", fixture.homePath(".aider"), CleanupCategory::orphans),
           selectedItem(".grok", fixture.homePath(".grok"), CleanupCategory::orphans)});

  EXPECT_EQ(result.succeededPaths,
            (std::vector<std::string>{gonePath, fixture.homePath(".aider")}));
  // The same refusal is used for a returned application, an owned container and an unproven tool
  // folder; only the item's name before it and the path after it differ.
  const std::string refusal = ": 应用或 CLI 仍在使用该目录，或缺少可核验的卸载证据；已阻止清理 ";
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{"com.back.app" + refusal + backPath,
                                      "com.back.app" + refusal + container,
                                      ".grok" + refusal + fixture.homePath(".grok")}));
  for (const CleanupFailure& failure : result.failures) {
    EXPECT_EQ(failure.kind, CleanupFailureKind::protectedResource);
  }
  EXPECT_FALSE(present(leftover) || present(toolData));
  // The refused items are checked on disk too, since the result lists alone would not show a
  // folder moved by mistake.
  EXPECT_TRUE(present(returned) && present(container) && present(keptToolData));
  // One application listing for the run; one tool listing per tool data folder.
  EXPECT_EQ(installedAppLoads, 1);
  EXPECT_EQ(cliInventoryLoads, 2);
}

TEST_F(TrashExecutorTests, WithoutAKnownApplicationListNoOrphanMoves) {
  const std::string leftover = root.writeFile("home/Library/Caches/com.gone.app/cache.db", "x");
  // The listing and the fresh verdict match those of the leftover that does move in the test
  // above, so the empty application list is the only reason left to refuse.
  containers = {ContainerOwnership("container-gone", "com.gone.app", {}, {}, {},
                                   ContainerOwnershipConfidence::verifiedOrphan, {}, {}, {}, {},
                                   false)};
  freshVerdicts = {{"container-gone", ContainerOwnershipConfidence::verifiedOrphan}};
  // An empty list is taken as a listing that failed, not as proof that no application is
  // installed; otherwise every leftover would look ownerless.
  installedApps.clear();
  const std::string path = fixture.homePath("Library/Caches/com.gone.app");
  const std::string cache = root.writeFile("home/Library/Caches/Plain/data", "p");
  const CleanupResult result = run({selectedItem("com.gone.app", path, CleanupCategory::orphans),
                                    selectedItem("Plain", cache, CleanupCategory::userCache)});
  EXPECT_EQ(result.failedPaths, (std::vector<std::string>{path}));
  // The missing list matters only to orphans: an ordinary cache item needs no proof about its
  // owner and still moves.
  EXPECT_EQ(result.succeededPaths, (std::vector<std::string>{cache}));
  EXPECT_TRUE(present(leftover));
}

TEST_F(TrashExecutorTests, RunsWithoutOrphansNeverLoadTheInventories) {
  const std::string cache = root.writeFile("home/Library/Caches/Plain/data", "p");
  const CleanupResult result = run({selectedItem("Plain", cache, CleanupCategory::userCache)});
  EXPECT_EQ(result.cleanedCount, 1);
  // The inventories are loaded on demand, so a run without orphan items must leave both counters
  // at zero.
  EXPECT_EQ(installedAppLoads, 0);
  EXPECT_EQ(cliInventoryLoads, 0);
}

}  // namespace
}  // namespace corvane

/*
 * Tests the walk that measures an application's disk use and the budget that limits it. The walk
 * opens its root without following links, adds up allocated blocks and reports each node to the
 * budget, which also remembers files already counted. Time, node count and cancellation can each
 * stop it. The budget then turns what happened into a state: measured, partial when something was
 * counted but not everything, or unavailable when nothing was. A budget can serve several paths in
 * a row, so its state carries over from one call to the next.
 */
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Apps/AppInventorySizing.hpp>
#include <PlatformKit/Clock.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

class AppInventorySizingTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  // Shared with every environment made below. Time moves only when a test advances it, so a budget
  // of 8 seconds cannot run out on a slow machine.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

  // Lowering the node limit lets a test exhaust a budget with a handful of files.
  SizeEnvironment environment(std::int64_t nodeLimit = SizeEnvironment::defaultNodeLimit) const {
    PlatformContext context = PlatformContext::forHome(root / "home");
    context.clock = clock;
    SizeEnvironment result = SizeEnvironment::forContext(context);
    result.nodeLimit = nodeLimit;
    return result;
  }

  // A file with `bytes` really allocated; answers its allocated size as the walk counts it.
  std::uint64_t allocatedFile(const std::string& relative, off_t bytes) const {
    const std::string path = root.writeFile(relative);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(descriptor, 0);
    // Reserves real blocks, whereas extending the file with truncate would leave a hole that
    // counts as nothing.
    EXPECT_EQ(::fallocate(descriptor, 0, 0, bytes), 0) << path;
    ::close(descriptor);
    return blocksOf(path);
  }

  // Uses lstat, so a link would be measured as itself and not as its target.
  static std::uint64_t blocksOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    // The block count is in units of 512 bytes whatever block size the file system uses.
    return static_cast<std::uint64_t>(status.st_blocks) * 512;
  }
};

TEST_F(AppInventorySizingTests, CountsAllocatedBlocksOfEveryFileOnceAndIgnoresLinksInside) {
  const std::uint64_t binary = allocatedFile("Foo.app/Contents/MacOS/Foo", 300'000);
  const std::uint64_t resource = allocatedFile("Foo.app/Contents/Resources/deep/er/data", 70'000);
  ASSERT_GE(binary, 300'000u);
  // Two names for one inode inside the tree: the blocks exist once, so they may be added once.
  ASSERT_EQ(::link((root / "Foo.app/Contents/MacOS/Foo").c_str(),
                   (root / "Foo.app/Contents/MacOS/FooAgain").c_str()),
            0);
  // A sparse file occupies no blocks, whatever its length.
  const std::string sparse = root.writeFile("Foo.app/Contents/sparse");
  ASSERT_EQ(::truncate(sparse.c_str(), 1'000'000'000), 0);
  // Links inside are ignored: neither the outside file nor the folder behind them counts.
  allocatedFile("outside/big", 2'000'000);
  root.makeLink("Foo.app/Contents/link-to-file", root / "outside/big");
  root.makeLink("Foo.app/Contents/link-to-folder", root / "outside");
  root.makeLink("Foo.app/Contents/dangling", root / "nowhere");
  // A pipe has no data to count, and opening one for reading can block until a writer appears. The
  // walk has to pass it by.
  ASSERT_EQ(::mkfifo((root / "Foo.app/Contents/pipe").c_str(), 0644), 0);

  // Used for all the walks in this test, because the record of files already counted lives in the
  // budget. A new one would count the tree again.
  SizeBudget budget(8, environment());
  EXPECT_EQ(AppInventory::directorySize(root / "Foo.app", budget, {}), binary + resource);
  EXPECT_EQ(budget.resultingState(), AppSizeState::measured);
  EXPECT_FALSE(budget.stopped());

  // A second walk of the same tree, or a hard link reached from elsewhere, adds nothing.
  ASSERT_EQ(::link((root / "Foo.app/Contents/MacOS/Foo").c_str(), (root / "related").c_str()), 0);
  EXPECT_EQ(AppInventory::directorySize(root / "Foo.app", budget, {}), 0u);
  EXPECT_EQ(AppInventory::directorySize(root / "related", budget, {}), 0u);
  EXPECT_EQ(budget.resultingState(), AppSizeState::measured);
}

TEST_F(AppInventorySizingTests, RootThatIsAFileIsCountedAndAnEmptyFolderIsMeasured) {
  const std::uint64_t file = allocatedFile("single", 10'000);
  SizeBudget budget(8, environment());
  EXPECT_EQ(AppInventory::directorySize(root / "single", budget, {}), file);
  EXPECT_EQ(budget.resultingState(), AppSizeState::measured);

  root.makeFolder("Empty.app");
  SizeBudget empty(8, environment());
  // The trailing slash is accepted here, unlike a path with ".." in it.
  EXPECT_EQ(AppInventory::directorySize(root / "Empty.app/", empty, {}), 0u);
  // Zero bytes can mean an empty folder or a failed reading. Having a measurement is what
  // separates the two and gives the state measured rather than unavailable.
  EXPECT_TRUE(empty.hasMeasurement());
  EXPECT_EQ(empty.resultingState(), AppSizeState::measured);
}

TEST_F(AppInventorySizingTests, UnreachableOrUnacceptableRootsCountNothingAndAreIncomplete) {
  // A real file behind the refused paths makes a mistake visible: following a link to it would
  // give a size above zero.
  allocatedFile("real/Foo.app/file", 4096);
  root.makeLink("Linked.app", root / "real/Foo.app");
  root.makeLink("linked-parent", root / "real");
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);
  // All of these must be turned down before anything is counted. The last holds a zero byte, where
  // a C string would end early and name the folder "real" instead of the path given.
  for (const std::string& path : {
           root / "Linked.app",               // the root is a link
           root / "linked-parent/Foo.app",    // a link on the way
           root / "missing.app",              // nothing there
           root / "real/Foo.app/file/below",  // a file where a folder is expected
           root / "pipe",                     // neither file nor folder
           std::string("relative/Foo.app"),
           root / "real/../real/Foo.app",
           root / "real/Foo.app/..",  // would otherwise measure the parent
           root / "real" + std::string(1, '\0') + "/Foo.app",
       }) {
    SizeBudget budget(8, environment());
    EXPECT_EQ(AppInventory::directorySize(path, budget, {}), 0u) << path;
    EXPECT_EQ(budget.resultingState(), AppSizeState::unavailable) << path;
    // A bad root leaves the budget running, so the caller can go on to the next path.
    EXPECT_FALSE(budget.stopped()) << path;
  }
}

TEST_F(AppInventorySizingTests, OpenSizeDirectoryRefusesLinksAndBadPathsWithTheirErrors) {
  root.makeFolder("real/inner");
  root.writeFile("real/file");
  root.makeLink("alias", root / "real");
  struct Case {
    std::string path;
    int error;
  };
  // The first two errors come from the file system. The other three paths are refused for their
  // form with EINVAL: one is relative, one contains ".." and one contains a zero byte.
  for (const auto& [path, error] : std::vector<Case>{
           {root / "missing/inner", ENOENT},
           {root / "real/file", ENOTDIR},
           {"real/inner", EINVAL},
           {root / "real/../real/inner", EINVAL},
           {root / "real" + std::string(1, '\0'), EINVAL},
       }) {
    SizeBudget budget(8, environment());
    const auto opened = AppInventory::openSizeDirectory(path, budget, {});
    ASSERT_FALSE(opened.hasValue()) << path;
    EXPECT_EQ(opened.error(), SizeReadFailure::system(error)) << path;
  }
  // A link on the way fails as one of the errors an optional root may give.
  SizeBudget budget(8, environment());
  const auto throughLink = AppInventory::openSizeDirectory(root / "alias/inner", budget, {});
  ASSERT_FALSE(throughLink.hasValue());
  // Which of the two errors appears depends on how the folder is opened, because a link may be
  // reported as a loop or as something that is not a folder. Both are accepted.
  EXPECT_TRUE(throughLink.error().errorNumber == ELOOP ||
              throughLink.error().errorNumber == ENOTDIR);
  // Optional places are often absent, so such a failure must not make the whole size look
  // incomplete.
  budget.noteOptionalRootFailure(throughLink.error());
  EXPECT_FALSE(budget.incomplete());
  // Folders under the temporary folder open where they are, with no prefix added.
  EXPECT_TRUE(AppInventory::openSizeDirectory("/tmp", budget, {}).hasValue());
  const auto inner = AppInventory::openSizeDirectory(root / "real/inner", budget, {});
  ASSERT_TRUE(inner.hasValue());
  struct stat opened {};
  struct stat expected {};
  ASSERT_EQ(::fstat(inner->get(), &opened), 0);
  ASSERT_EQ(::stat((root / "real/inner").c_str(), &expected), 0);
  // Comparing inodes shows that the descriptor belongs to the innermost folder and not to a parent
  // opened on the way.
  EXPECT_EQ(opened.st_ino, expected.st_ino);

  // With no seconds to spend, the call reports that it was stopped and not a system error, so
  // callers can tell a spent budget from a bad path.
  SizeBudget exhausted(0, environment());
  EXPECT_EQ(AppInventory::openSizeDirectory(root / "real", exhausted, {}).error(),
            SizeReadFailure::stopped());
}

TEST_F(AppInventorySizingTests, NodeLimitOfOneIsUsedUpByTheRoot) {
  allocatedFile("Foo.app/file", 4096);
  // The root is a node too. With a limit of one nothing is left for the file inside, so there is
  // no measurement and the state is unavailable, not partial.
  SizeBudget budget(8, environment(1));
  EXPECT_EQ(AppInventory::directorySize(root / "Foo.app", budget, {}), 0u);
  EXPECT_TRUE(budget.stopped());
  EXPECT_EQ(budget.resultingState(), AppSizeState::unavailable);
}

TEST_F(AppInventorySizingTests, RunningOutMidWalkGivesAPartialLowerBound) {
  std::uint64_t everything = 0;
  for (int index = 0; index < 20; ++index) {
    everything += allocatedFile("Foo.app/Contents/file" + std::to_string(index), 4096);
  }
  // Nodes: the root, then one per entry; 6 nodes reach at most 5 entries.
  SizeBudget nodes(8, environment(6));
  const std::uint64_t counted = AppInventory::directorySize(root / "Foo.app", nodes, {});
  EXPECT_LT(counted, everything);
  EXPECT_GT(counted, 0u);
  EXPECT_TRUE(nodes.stopped());
  EXPECT_EQ(nodes.resultingState(), AppSizeState::partial);

  // Once the walk is under way, every budget check lets a second pass: the 8 seconds run out.
  SizeBudget time(8, environment());
  // The cancellation callback serves as a clock and never cancels. It waits for three nodes, the
  // root, Contents and one more, so that something is counted before time runs out; otherwise the
  // state would be unavailable. It reads the budget, which must therefore be declared first.
  const auto tick = [&] {
    if (time.nodes() >= 3) {
      clock->advance(1s);
    }
    return false;
  };
  const std::uint64_t timed = AppInventory::directorySize(root / "Foo.app", time, tick);
  EXPECT_LT(timed, everything);
  EXPECT_TRUE(time.stopped());
  EXPECT_EQ(time.resultingState(), AppSizeState::partial);

  // A later path under the same stopped budget counts nothing and asks nothing.
  int polls = 0;
  EXPECT_EQ(AppInventory::directorySize(root / "Foo.app/Contents/file0", time,
                                        [&] { return ++polls > 0; }),
            0u);
  // A stopped budget returns before the callback is consulted, so remaining paths cost nothing.
  EXPECT_EQ(polls, 0);

  SizeBudget cancelled(8, environment());
  // Cancelled from the very first question, so nothing is measured and there is no lower bound to
  // report.
  EXPECT_EQ(AppInventory::directorySize(root / "Foo.app", cancelled, [] { return true; }), 0u);
  EXPECT_EQ(cancelled.resultingState(), AppSizeState::unavailable);
}

TEST_F(AppInventorySizingTests, UnreadableFolderInsideLeavesAPartialSize) {
  // The usual temporary folder may be closed to the child's user, so this tree is made where that
  // user can reach it.
  const TemporaryDirectory shared = TemporaryDirectory::forUnprivilegedUser();
  shared.makeFolder("Foo.app/Locked");
  shared.writeFile("Foo.app/readable", std::string(10'000, 'x'));
  shared.writeFile("Foo.app/Locked/hidden", std::string(10'000, 'x'));
  // No permission bits at all: the folder can be seen from its parent but not listed.
  ASSERT_EQ(::chmod((shared / "Foo.app/Locked").c_str(), 0), 0);
  // Measured before the child starts, as is the environment, so the child only has to walk and
  // compare.
  const std::uint64_t readable = blocksOf(shared / "Foo.app/readable");
  const SizeEnvironment sizing = environment();
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    SizeBudget budget(8, sizing);
    const std::uint64_t counted = AppInventory::directorySize(shared / "Foo.app", budget, {});
    if (counted != readable) {
      return "counted " + std::to_string(counted) + ", expected " + std::to_string(readable);
    }
    // A folder that cannot be read costs only its own contents. The walk continues past it, and
    // the readable file is counted exactly, so the result is partial while the budget still runs.
    if (budget.resultingState() != AppSizeState::partial || budget.stopped()) {
      return "the unreadable folder did not leave a partial, running budget";
    }
    return {};
  }));
}

}  // namespace
}  // namespace corvane

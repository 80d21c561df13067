// The change-time walk: whether anything in a tree changed recently, down to its deepest entry,
// with a folder's own access time (which any listing sets) left out and an incomplete walk never
// taken for a quiet tree.
#include <array>
#include <chrono>
#include <fcntl.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using DiskUsageScanner::ChangeFinding;
using testing::neverCancelled;
using testing::TemporaryDirectory;
using namespace std::chrono_literals;

const DiskScanBudget generous(100'000, 64, 60);

// Everything the test makes is older than this.
const std::chrono::system_clock::time_point since = std::chrono::system_clock::now() + 1h;

timespec timeAt(std::chrono::system_clock::time_point point) {
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(point.time_since_epoch()).count();
  return {static_cast<time_t>(nanoseconds / 1'000'000'000),
          static_cast<long>(nanoseconds % 1'000'000'000)};
}

// Sets the access or the modification time of `path` (itself) to after `since`.
void touchAfterSince(const std::string& path, bool access) {
  const timespec later = timeAt(since + 1h);
  const timespec omit{0, UTIME_OMIT};
  const std::array<timespec, 2> times = {access ? later : omit, access ? omit : later};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(DiskUsageChangeTests, FindsTheRecentChangeWhereverItLies) {
  const TemporaryDirectory tree;
  tree.writeFile("quiet/a/b/c/deep.o", "x");
  tree.writeFile("quiet/top.txt", "x");
  tree.makeLink("quiet/link", "/nonexistent");
  tree.writeFile("deep/a/b/c/deep.o", "x");
  touchAfterSince(tree / "deep/a/b/c/deep.o", false);
  tree.writeFile("read/notes.txt", "x");
  touchAfterSince(tree / "read/notes.txt", true);
  tree.writeFile("listed/a/old.txt", "x");
  touchAfterSince(tree / "listed", true);
  touchAfterSince(tree / "listed/a", true);
  tree.writeFile("recent-folder/old.txt", "x");
  touchAfterSince(tree / "recent-folder", false);
  const std::string file = tree.writeFile("file.txt", "x");
  tree.makeFolder("empty");
  // More entries than the budget allows: the rest may hold a recent change.
  for (int index = 0; index < 5; ++index) {
    tree.writeFile("many/f" + std::to_string(index), "x");
  }

  struct Case {
    const char* name;
    std::string root;
    DiskScanBudget budget;
    ChangeFinding expected;
  };
  const Case cases[] = {
      {"all quiet, links examined themselves", tree / "quiet", generous, ChangeFinding::unchanged},
      {"a file modified deep inside", tree / "deep", generous, ChangeFinding::changed},
      {"a file read", tree / "read", generous, ChangeFinding::changed},
      {"folders listed, nothing changed", tree / "listed", generous, ChangeFinding::unchanged},
      {"the folder itself modified", tree / "recent-folder", generous, ChangeFinding::changed},
      {"a quiet file", file, generous, ChangeFinding::unchanged},
      {"an empty folder", tree / "empty", generous, ChangeFinding::unchanged},
      {"missing", tree / "missing", generous, ChangeFinding::unknown},
      {"too many entries", tree / "many", DiskScanBudget(3, 64, 60), ChangeFinding::unknown},
      {"too deep", tree / "quiet", DiskScanBudget(100, 1, 60), ChangeFinding::unknown},
      {"a recent change found within the budget", tree / "deep", DiskScanBudget(100, 64, 60),
       ChangeFinding::changed},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DiskUsageScanner::changedSince(test.root, since, test.budget, neverCancelled),
              test.expected)
        << test.name;
  }
  EXPECT_EQ(DiskUsageScanner::changedSince(tree / "quiet", since, generous, [] { return true; }),
            ChangeFinding::unknown)
      << "cancelled";
}

}  // namespace
}  // namespace corvane

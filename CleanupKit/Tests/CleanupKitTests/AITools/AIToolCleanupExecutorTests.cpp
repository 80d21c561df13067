/*
 * Checks resourceStillMatches, which compares an AIResource captured earlier with what is on disk
 * now. The tests write files under a temporary root, capture a path, change the disk or leave it
 * alone, then ask again. The foreign-owner test makes its change before the capture, because there
 * the owner alone must refuse the match.
 */
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using AIToolCleanupExecutor::resourceStillMatches;
using testing::TemporaryDirectory;

AIResource captured(const std::string& path) {
  auto resource = AIResource::capture(path, 7);
  EXPECT_TRUE(resource.hasValue()) << path;
  // After a failed capture the test goes on with an empty resource, so a later mismatch means
  // something only if the expectation above held.
  return resource.hasValue() ? std::move(resource).value() : AIResource{};
}

TEST(AIToolCleanupExecutorTests, AnUntouchedResourceStillMatches) {
  const TemporaryDirectory root;
  const std::string file = root.writeFile("tool/cache/entry", "x");
  EXPECT_TRUE(resourceStillMatches(captured(file)));
  EXPECT_TRUE(resourceStillMatches(captured(root / "tool/cache")));
}

TEST(AIToolCleanupExecutorTests, ATouchedReplacedOrMovedResourceNoLongerMatches) {
  const TemporaryDirectory root;

  const std::string touched = root.writeFile("touched", "x");
  const AIResource beforeTouch = captured(touched);
  // UTIME_OMIT keeps the access time; the modification time moves to 1,000,000,000 seconds after
  // the epoch while path and inode stay the same.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, touched.c_str(), times, 0), 0);
  EXPECT_FALSE(resourceStillMatches(beforeTouch)) << "new modification time";

  const std::string replaced = root.writeFile("replaced", "x");
  const AIResource beforeReplace = captured(replaced);
  // Written while the first file still exists, so the two cannot share an inode number; the rename
  // then puts the second inode under the old name.
  const std::string replacement = root.writeFile("replacement", "x");
  ASSERT_EQ(std::rename(replacement.c_str(), replaced.c_str()), 0);
  EXPECT_FALSE(resourceStillMatches(beforeReplace)) << "new inode";

  const std::string removed = root.writeFile("removed", "x");
  const AIResource beforeRemove = captured(removed);
  ASSERT_EQ(std::remove(removed.c_str()), 0);
  EXPECT_FALSE(resourceStillMatches(beforeRemove)) << "gone";

  // The folder moved away and a link to it put in its place: the item is the same, but its
  // path now runs through a link.
  const std::string item = root.writeFile("folder/item", "x");
  const AIResource beforeLink = captured(item);
  std::filesystem::rename(root / "folder", root / "elsewhere");
  root.makeLink("folder", root / "elsewhere");
  EXPECT_FALSE(resourceStillMatches(beforeLink)) << "path through a link";
}

TEST(AIToolCleanupExecutorTests, AResourceOfAnotherUserNeverMatches) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a file away needs root";
  }
  const TemporaryDirectory root;
  const std::string file = root.writeFile("foreign", "x");
  // Ownership changes before the capture, so record and disk agree and only the owner is left to
  // cause the refusal.
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(resourceStillMatches(captured(file)));
}

}  // namespace
}  // namespace corvane

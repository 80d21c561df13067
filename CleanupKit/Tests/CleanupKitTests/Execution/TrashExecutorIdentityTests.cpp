// The execution identity of a path: what it refuses to vouch for, and which changes between two
// captures it notices.
#include <cstdio>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/TrashExecutorIdentity.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(TrashExecutorIdentityTests, PathsThatCannotBeVouchedForGiveNoCapture) {
  const TemporaryDirectory root;
  root.writeFile("real/item", "x");
  root.makeLink("real/link-out", root / "elsewhere");
  for (const std::string& path : std::vector<std::string>{
           "relative/item", "/", root / "real/../real/item", root / "real/missing",
           root / "real/item" + std::string(1, '\0') + "x"}) {
    EXPECT_FALSE(ExecutionIdentitySnapshot::capture(path)) << path;
  }
  EXPECT_TRUE(ExecutionIdentitySnapshot::capture(root / "real/./item"));
}

TEST(TrashExecutorIdentityTests, AFolderReachedThroughALinkIsCapturedAlongItsPhysicalPath) {
  const TemporaryDirectory root;
  root.writeFile("real/item", "x");
  root.makeLink("via", root / "real");
  root.makeLink("real/pointer", root / "real/item");
  const std::optional<ExecutionIdentitySnapshot> viaLink =
      ExecutionIdentitySnapshot::capture(root / "via/item");
  ASSERT_TRUE(viaLink);
  EXPECT_EQ(viaLink->physicalParentPath, root / "real");
  EXPECT_EQ(viaLink->physicalPath(), root / "real/item");
  EXPECT_EQ(viaLink->target, viaLink->physicalTarget);
  EXPECT_EQ(viaLink->ancestors.size(), Path::components(root.path()).size() + 1);
  // A link item is captured as the link.
  const std::optional<ExecutionIdentitySnapshot> pointer =
      ExecutionIdentitySnapshot::capture(root / "real/pointer");
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->target.fileType, S_IFLNK);
}

TEST(TrashExecutorIdentityTests, ReplacedItemsAndFoldersMakeCapturesDiffer) {
  const TemporaryDirectory root;
  root.writeFile("a/b/item", "x");
  const std::string item = root / "a/b/item";
  const std::optional<ExecutionIdentitySnapshot> before = ExecutionIdentitySnapshot::capture(item);
  ASSERT_TRUE(before);
  EXPECT_EQ(ExecutionIdentitySnapshot::capture(item), before);

  // The item replaced by another file under its name.
  ASSERT_EQ(std::rename(item.c_str(), (root / "a/b/old").c_str()), 0);
  root.writeFile("a/b/item", "y");
  EXPECT_NE(ExecutionIdentitySnapshot::capture(item), before);

  // An ancestor folder replaced by a link to a copy with the same names.
  const std::optional<ExecutionIdentitySnapshot> second = ExecutionIdentitySnapshot::capture(item);
  ASSERT_TRUE(second);
  ASSERT_EQ(std::rename((root / "a").c_str(), (root / "moved").c_str()), 0);
  root.makeLink("a", root / "moved");
  const std::optional<ExecutionIdentitySnapshot> relinked =
      ExecutionIdentitySnapshot::capture(item);
  ASSERT_TRUE(relinked);
  EXPECT_EQ(relinked->target, second->target);
  EXPECT_NE(relinked, second);
}

}  // namespace
}  // namespace corvane

// The disk map model over the real scanner: opening a folder whose small files the scope scan
// left out walks it again with the folder rescan's depth limit. Folders deeper than that limit
// come back empty; the map must still show the folder at its full size, show the small files,
// and keep a complete snapshot in the cache.
#include <string>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "DiskMapModelFixture.hpp"

namespace corvane {
namespace {

using testing::DiskMapModelFixture;
using testing::TemporaryDirectory;

TEST(DiskMapRealScanTests, OpeningAFolderWithOmittedFilesKeepsItsSize) {
  TemporaryDirectory root;
  // Files of folders down to depth 3 are all kept, so the folder with omitted files lies at
  // depth 4; the rescan lists six levels below it, so the large file lies seven levels below.
  const std::string opened = "l1/l2/l3/l4";
  for (int index = 0; index < 30; ++index) {
    root.writeFile(opened + "/small" + std::to_string(10 + index), std::string(1000, 's'));
  }
  const std::string deep = opened + "/d1/d2/d3/d4/d5/d6/d7";
  root.writeFile(deep + "/large", std::string(1 << 20, 'x'));
  const std::string openedPath = root / opened;

  DiskMapModelFixture fixture;
  fixture.realScanner = true;
  DiskMapModel& model = fixture.model;
  model.scan(root.path(), false);
  ASSERT_TRUE(fixture.waitForIdle());
  ASSERT_TRUE(model.snapshot());
  ASSERT_FALSE(model.snapshot()->root()->hasTruncatedWalk());
  const DiskUsageNode before = model.snapshot()->nodes.at(openedPath);
  ASSERT_TRUE(before.hasOmittedSmallChildren);
  ASSERT_LT(model.snapshot()->children(openedPath).size(), 31u);
  ASSERT_GT(before.allocatedBytes, std::uint64_t{1} << 20);

  model.open(openedPath);
  ASSERT_TRUE(fixture.waitUntil([&] { return model.children().size() == 31; }));
  const DiskUsageNode after = *model.current();
  EXPECT_EQ(after.allocatedBytes, before.allocatedBytes);
  EXPECT_FALSE(after.hasTruncatedWalk());
  EXPECT_EQ(model.children().front().path, root / (opened + "/d1"));
  EXPECT_GE(model.children().front().allocatedBytes, std::uint64_t{1} << 20);

  // The cached map gives the folder back complete, with its small files.
  model.scan(openedPath, false);
  EXPECT_FALSE(model.isScanning());
  ASSERT_TRUE(model.snapshot());
  EXPECT_EQ(model.snapshot()->rootPath, openedPath);
  EXPECT_FALSE(model.snapshot()->root()->hasTruncatedWalk());
  EXPECT_EQ(model.snapshot()->root()->allocatedBytes, before.allocatedBytes);
  EXPECT_EQ(model.children().size(), 31u);
}

}  // namespace
}  // namespace corvane

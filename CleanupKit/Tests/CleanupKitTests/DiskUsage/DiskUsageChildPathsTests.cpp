/*
 * Checks that a DiskUsageChildPaths gives back the same strings, in the same order, as the plain
 * vector it was filled from. The helper grows a list one path at a time, and the tests then
 * compare it with vectors and with other lists after building, filtering, appending, copying and
 * clearing. The vectors act as the reference, so the comparison between the two types has to hold
 * in each of these states.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/DiskUsageChildPaths.hpp>

namespace corvane {
namespace {

// Goes through push_back on purpose, so that the tests can set this way of building against the
// constructor that takes a whole vector.
DiskUsageChildPaths listOf(const std::vector<std::string>& paths) {
  DiskUsageChildPaths list;
  for (const std::string& path : paths) {
    list.push_back(path);
  }
  return list;
}

TEST(DiskUsageChildPathsTests, GivesBackEveryPathAsAddedInOrder) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"/r/a"},
      {"/r/a", "/r/b.txt", "/r/c"},
      // Children of the root, and a name that looks like a path's start.
      {"/a", "/b", "/.c"},
      // Paths outside the first one's folder, deeper, equal to the folder, or not absolute.
      {"/r/a", "/s/b", "/r/a/deep", "/r", "/r/", "relative", "", "/r/c"},
      {"relative", "/r/a"},
      {"/", "/a"},
      // Names with bytes that are not UTF-8, and the same name twice.
      {"/r/\xff\xfe", "/r/\xff\xfe"},
  };
  for (const std::vector<std::string>& paths : cases) {
    const DiskUsageChildPaths list = listOf(paths);
    EXPECT_EQ(list, paths);
    EXPECT_EQ(list.size(), paths.size());
    EXPECT_EQ(list.empty(), paths.empty());
    EXPECT_EQ(static_cast<std::vector<std::string>>(list), paths);
    for (std::size_t position = 0; position < paths.size(); ++position) {
      EXPECT_EQ(list[position], paths[position]);
    }
    EXPECT_EQ(DiskUsageChildPaths(paths), list);
  }
}

TEST(DiskUsageChildPathsTests, KeepsTheChosenEntriesAndStaysEqualToAListBuiltFromThem) {
  const std::vector<std::string> paths = {"/r/a", "/elsewhere/x", "/r/b", "/r/c", "/r/d"};
  const struct {
    std::vector<bool> keep;
    std::vector<std::string> expected;
  } cases[] = {
      {{true, true, true, true, true}, paths},
      {{false, true, false, true, false}, {"/elsewhere/x", "/r/c"}},
      {{false, false, false, false, true}, {"/r/d"}},
      {{false, false, false, false, false}, {}},
  };
  for (const auto& [keep, expected] : cases) {
    DiskUsageChildPaths list = listOf(paths);
    // Positions refer to the list before filtering: keeping 1 and 3 of the five must leave
    // "/elsewhere/x" and "/r/c".
    list.keepIf([&](std::size_t position) { return keep[position]; });
    EXPECT_EQ(list, expected);
    EXPECT_EQ(list, listOf(expected));
    EXPECT_EQ(list.size(), expected.size());
    EXPECT_EQ(list.empty(), expected.empty());
    // A filtered list must still accept new paths, even when the filter dropped everything.
    list.push_back("/r/e");
    std::vector<std::string> extended = expected;
    extended.push_back("/r/e");
    EXPECT_EQ(list, extended);
  }
}

TEST(DiskUsageChildPathsTests, ComparesByPathsAndCopiesIndependently) {
  DiskUsageChildPaths list = {"/r/a", "/r/b"};
  const DiskUsageChildPaths copy = list;
  list.push_back("/r/c");
  EXPECT_EQ(copy, (std::vector<std::string>{"/r/a", "/r/b"}));
  EXPECT_NE(list, copy);
  // Order counts: the same two paths swaped make a different list.
  EXPECT_NE(copy, (DiskUsageChildPaths{"/r/b", "/r/a"}));
  EXPECT_EQ(list.front(), "/r/a");
  EXPECT_EQ(list.back(), "/r/c");
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list, DiskUsageChildPaths());
}

}  // namespace
}  // namespace corvane

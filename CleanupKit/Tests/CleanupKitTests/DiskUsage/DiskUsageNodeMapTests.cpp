/*
 * Exercises a map of disk usage nodes keyed by path, covering lookup, adding, replacement,
 * copying, moving and equality. Nodes arrive one at a time or as whole adopted lists, and the
 * tests mix both ways because they must end in the same state. Iteration results are gathered in a
 * multiset, so a path yielded twice would show up as an extra element instead of being hidden.
 */
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/DiskUsageNodeMap.hpp>

namespace corvane {
namespace {

DiskUsageNode fileNode(std::string path, std::uint64_t bytes) {
  return DiskUsageNode{.path = std::move(path), .allocatedBytes = bytes};
}

// Ten consecutive indexes share a folder, so 57 gives "/r/folder-5/file-57".
std::string pathOf(int index) {
  return "/r/folder-" + std::to_string(index / 10) + "/file-" + std::to_string(index);
}

std::multiset<std::string> pathsOf(const DiskUsageNodeMap& nodes) {
  std::multiset<std::string> paths;
  for (const DiskUsageNode& node : nodes) {
    paths.insert(node.path);
  }
  return paths;
}

TEST(DiskUsageNodeMapTests, FindsEveryNodeByItsPathAndKeepsReferencesWhileGrowing) {
  DiskUsageNodeMap nodes;
  EXPECT_EQ(nodes.find("/r"), nullptr);
  EXPECT_THROW((void)nodes.at("/r"), std::out_of_range);
  DiskUsageNode& first = nodes.insertOrAssign(fileNode(pathOf(0), 1));
  std::vector<std::vector<DiskUsageNode>> lists(20);
  // Multiples of 3 go in at once, while the rest wait in 20 lists until the next multiple of 250,
  // so nodes are not added in index order.
  for (int index = 1; index < 5'000; ++index) {
    if (index % 3 == 0) {
      nodes.insertOrAssign(fileNode(pathOf(index), static_cast<std::uint64_t>(index)));
    } else {
      lists[static_cast<std::size_t>(index % 20)].push_back(
          fileNode(pathOf(index), static_cast<std::uint64_t>(index)));
    }
    if (index % 250 == 0) {
      for (std::vector<DiskUsageNode>& list : lists) {
        nodes.adopt(std::move(list));
        list = {};
      }
    }
  }
  // The last index, 4,999, is no multiple of 250, so the nodes gathered after 4,750 are still
  // waiting here.
  for (std::vector<DiskUsageNode>& list : lists) {
    nodes.adopt(std::move(list));
  }
  ASSERT_EQ(nodes.size(), 5'000u);
  EXPECT_EQ(&first, nodes.find(pathOf(0))) << "a node moved while others were added";
  for (int index = 0; index < 5'000; ++index) {
    const DiskUsageNode* node = nodes.find(pathOf(index));
    ASSERT_NE(node, nullptr) << pathOf(index);
    EXPECT_EQ(node->allocatedBytes, static_cast<std::uint64_t>(index == 0 ? 1 : index));
  }
  EXPECT_EQ(pathsOf(nodes).size(), 5'000u);
  // Lookup is by exact path: neither a parent folder of stored nodes nor a stored path with a
  // trailing slash matches.
  EXPECT_FALSE(nodes.contains("/r/folder-0"));
  EXPECT_FALSE(nodes.contains(pathOf(0) + "/"));
}

TEST(DiskUsageNodeMapTests, LaterNodesReplaceEarlierOnesWithTheSamePath) {
  DiskUsageNodeMap nodes;
  nodes.insertOrAssign(fileNode("/r/a", 1));
  // "/r/a" replaces a node already in the map and "/r/b" one from the same list, so they end at 3
  // and 4 bytes.
  nodes.adopt({fileNode("/r/b", 2), fileNode("/r/a", 3), fileNode("/r/b", 4), fileNode("/r/c", 5)});
  nodes.insertOrAssign(fileNode("/r/c", 6));
  // Indexing an absent path creates a node that already carries that path, while indexing "/r/a"
  // keeps its 3 bytes.
  nodes["/r/d"].allocatedBytes = 7;
  nodes["/r/a"].isDirectory = true;

  EXPECT_EQ(nodes.size(), 4u);
  EXPECT_EQ(pathsOf(nodes), (std::multiset<std::string>{"/r/a", "/r/b", "/r/c", "/r/d"}));
  EXPECT_EQ(nodes.at("/r/a").allocatedBytes, 3u);
  EXPECT_TRUE(nodes.at("/r/a").isDirectory);
  EXPECT_EQ(nodes.at("/r/b").allocatedBytes, 4u);
  EXPECT_EQ(nodes.at("/r/c").allocatedBytes, 6u);
  EXPECT_EQ(nodes.at("/r/d").path, "/r/d");
  EXPECT_EQ(nodes.at("/r/d").allocatedBytes, 7u);
}

TEST(DiskUsageNodeMapTests, CopiesAreIndependentAndEqualityIgnoresTheOrderOfAdding) {
  DiskUsageNodeMap original;
  original.adopt({fileNode("/r/a", 1), fileNode("/r/b", 2), fileNode("/r/a", 3)});
  original.insertOrAssign(fileNode("/r/c", 4));

  DiskUsageNodeMap copy = original;
  EXPECT_EQ(copy, original);
  copy.at("/r/a").allocatedBytes = 9;
  copy.insertOrAssign(fileNode("/r/d", 5));
  EXPECT_EQ(original.at("/r/a").allocatedBytes, 3u);
  EXPECT_FALSE(original.contains("/r/d"));
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_NE(copy, original);

  DiskUsageNodeMap reordered;
  for (const char* path : {"/r/c", "/r/b", "/r/a"}) {
    reordered.insertOrAssign(original.at(path));
  }
  EXPECT_EQ(reordered, original);
  // Equality looks at the nodes' contents too, so one extra child is enough to tell the maps
  // apart.
  reordered.at("/r/b").children.push_back("/r/b/x");
  EXPECT_NE(reordered, original);

  DiskUsageNodeMap moved = std::move(copy);
  EXPECT_EQ(moved.size(), 4u);
  EXPECT_EQ(moved.at("/r/a").allocatedBytes, 9u);
  // The map was moved from above, and assigning to it must make it fully usable again.
  copy = original;
  EXPECT_EQ(copy, original);
  copy = DiskUsageNodeMap{};
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(copy.begin(), copy.end());
}

}  // namespace
}  // namespace corvane

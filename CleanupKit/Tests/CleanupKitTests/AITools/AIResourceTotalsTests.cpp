/*
 * Checks how a list of resources is reduced to items that do not overlap, and how their sizes are
 * added up. Each row of one table goes through both functions, so the kept items and the total are
 * tested on the same input.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/AITools/AIResourceTotals.hpp>

namespace corvane {
namespace {

AIResource resource(std::string path, std::uint64_t bytes, std::string identity = {}) {
  AIResource made;
  // By default the identity is derived from the path, so different paths are different items. It
  // must be built before the path is moved from.
  made.identity = identity.empty() ? "1:" + path + ":32768" : std::move(identity);
  made.path = std::move(path);
  made.bytes = bytes;
  return made;
}

std::vector<std::string> pathsOf(const std::vector<AIResource>& resources) {
  std::vector<std::string> paths;
  for (const AIResource& kept : resources) {
    paths.push_back(kept.path + "=" + std::to_string(kept.bytes));
  }
  return paths;
}

TEST(AIResourceTotalsTests, NestedRepeatedAndSharedItemsCountOnce) {
  struct Case {
    std::string name;
    std::vector<AIResource> resources;
    std::vector<std::string> kept;
    std::uint64_t total;
  };
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  // In the row with a skipped path, "/p" claims identity 1:1:1. "/q" with 3 bytes comes before
  // "/q" with 2 and is dropped for that identity; the smaller one is then dropped as a repeated
  // path, which leaves 1. In the last row the plain sum would wrap round to 0.
  const std::vector<Case> cases = {
      {"empty", {}, {}, 0},
      {"a folder swallows what lies beneath it",
       {resource("/a/b", 10), resource("/a", 100), resource("/a/c", 5), resource("/b", 7)},
       {"/a=100", "/b=7"},
       107},
      {"a longer name is no child", {resource("/ab", 3), resource("/a", 4)}, {"/a=4", "/ab=3"}, 7},
      {"one path twice keeps the larger size",
       {resource("/x", 5, "1:1:1"), resource("/x", 9, "1:2:1")},
       {"/x=9"},
       9},
      {"one item by two paths keeps the one sorted first",
       {resource("/z/link", 5, "1:7:32768"), resource("/m/file", 6, "1:7:32768")},
       {"/m/file=6"},
       6},
      {"a path skipped for its identity still counts as seen",
       {resource("/p", 1, "1:1:1"), resource("/q", 3, "1:1:1"), resource("/q", 2, "1:3:1")},
       {"/p=1"},
       1},
      // Components compare one by one: "/a/b" sorts before "/a-b" although "-" < "/".
      {"components, not texts",
       {resource("/a-b", 1), resource("/a/b", 2), resource("/a", 4)},
       {"/a=4", "/a-b=1"},
       5},
      // A decomposed "é" is composed before comparing: both spellings sort after "ff" and
      // together, by what follows them.
      {"composed before comparing",
       {resource("/f\xC3\xA9/z", 1), resource("/fe\xCC\x81/a", 2), resource("/ff", 4)},
       {"/ff=4", "/fe\xCC\x81/a=2", "/f\xC3\xA9/z=1"},
       7},
      {"saturates",
       {resource("/a", largest - 1), resource("/b", 2)},
       {"/a=" + std::to_string(largest - 1), "/b=2"},
       largest},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(pathsOf(AIResourceTotals::unique(row.resources)), row.kept) << row.name;
    EXPECT_EQ(AIResourceTotals::bytes(row.resources), row.total) << row.name;
  }
}

}  // namespace
}  // namespace corvane

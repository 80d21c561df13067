// What a scan's memo of resolved paths changes: the covered thread's answers within it, and
// nothing on other threads or after it ends.
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(PathResolutionMemoTests, OnlyTheCoveredThreadAnswersFromMemoryAndOnlyWhileTheMemoLives) {
  const TemporaryDirectory root;
  const std::string first = root.makeFolder("first");
  const std::string second = root.makeFolder("second");
  root.makeLink("current", first);
  const std::string probe = root / "current/missing/file";
  const auto normalizeElsewhere = [&probe] {
    std::string answer;
    std::thread([&] { answer = PathGate::normalize(probe); }).join();
    return answer;
  };

  {
    const PathResolutionMemo memo;
    EXPECT_EQ(PathResolutionMemo::current(), &memo);
    EXPECT_EQ(PathGate::normalize(probe), first + "/missing/file");
    ASSERT_EQ(::unlink((root / "current").c_str()), 0);
    root.makeLink("current", second);
    EXPECT_EQ(PathGate::normalize(probe), first + "/missing/file") << "remembered";
    EXPECT_EQ(normalizeElsewhere(), second + "/missing/file") << "another thread sees the disk";
    {
      const PathResolutionMemo inner;
      EXPECT_EQ(PathGate::normalize(probe), second + "/missing/file") << "a fresh inner memo";
    }
    EXPECT_EQ(PathResolutionMemo::current(), &memo);
  }
  EXPECT_EQ(PathResolutionMemo::current(), nullptr);
  EXPECT_EQ(PathGate::normalize(probe), second + "/missing/file") << "after the memo, the disk";
}

// Within a memo an entry's resolution is derived from its folder's; every answer must still be
// the one the disk gives without a memo, whatever links, missing parts and files stand in the
// way, and in whichever order the paths are asked.
TEST(PathResolutionMemoTests, InsideAMemoEveryPathResolvesAsWithoutOne) {
  const TemporaryDirectory root;
  root.makeFolder("real/deep/deeper");
  root.writeFile("real/file.txt", "x");
  root.makeLink("absolute", root / "real");
  root.makeLink("relative", "real/deep");
  root.makeLink("real/deep/up", "../..");
  root.makeLink("chain", "absolute");
  root.makeLink("dangling", root / "nowhere/file");
  root.makeLink("loop", "loop");
  root.makeLink("real/to-file", "../real/file.txt");
  std::vector<std::string> paths;
  for (const std::string_view first : {"real", "absolute", "relative", "chain", "dangling", "loop",
                                       "missing", "real/file.txt", "real/to-file"}) {
    for (const std::string_view second : {"", "deep", "deeper", "up", "file.txt", "missing",
                                          "up/real/deep", "..", "deep/up/chain/deep"}) {
      paths.push_back(root / (std::string(first) + "/" + std::string(second)));
    }
  }
  std::vector<std::string> expected;
  for (const std::string& path : paths) {
    expected.push_back(PathGate::normalize(path));
  }
  for (const bool reversed : {false, true}) {
    const PathResolutionMemo memo;
    for (std::size_t index = 0; index < paths.size(); ++index) {
      const std::size_t at = reversed ? paths.size() - 1 - index : index;
      EXPECT_EQ(PathGate::normalize(paths[at]), expected[at]) << paths[at];
    }
  }
}

}  // namespace
}  // namespace corvane

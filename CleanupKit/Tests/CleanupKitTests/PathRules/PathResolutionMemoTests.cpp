// What a scan's memo of resolved paths changes: the covered thread's answers within it, and
// nothing on other threads or after it ends.
#include <thread>
#include <unistd.h>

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

}  // namespace
}  // namespace corvane

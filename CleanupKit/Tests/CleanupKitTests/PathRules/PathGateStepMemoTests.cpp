// The gates inside a scan step's memo: every decision is the one a question without a memo gets,
// and what changes on disk between two steps is seen by the later one.
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>

#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using testing::PathGateFixture;
using testing::TemporaryDirectory;

struct Decisions {
  bool scan;
  bool trash;
  bool sensitive;
  std::string resolved;

  bool operator==(const Decisions&) const = default;
};

class PathGateStepMemoTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  PathGateFixture fixture{root};

  [[nodiscard]] std::string home(std::string_view relative) const {
    return fixture.homePath(relative);
  }

  [[nodiscard]] Decisions decide(const std::string& path) const {
    return {PathGate::isPathAllowedForScan(path, std::nullopt, fixture.context),
            PathGate::isSafeToTrash(path, std::nullopt, fixture.context),
            PathGate::isSensitiveHardBlocked(path, std::nullopt, fixture.context),
            PathGate::normalize(path)};
  }
};

// Allow-list folders that are missing, links inside and out of the home, dangling links and
// links into personal folders: the memo derives most answers from their folders' and keeps the
// walks of missing paths, and none of that may change a decision.
TEST_F(PathGateStepMemoTests, DecisionsInsideAStepAreTheDecisionsWithoutOne) {
  root.writeFile("home/Library/Caches/App/blob");
  root.writeFile("home/Documents/report.txt");
  root.writeFile("elsewhere/logs/tool.log");
  root.writeFile("home/.cache/thumbnails/a.png");
  root.makeLink("home/Library/Logs", root / "elsewhere/logs");
  root.makeLink("home/Library/Caches/to-documents", home("Documents"));
  root.makeLink("home/Library/Caches/inside", home("Library/Caches/App"));
  root.makeLink("home/Library/Developer", home("nowhere/Developer"));
  root.makeLink("home/.npm", "Documents");
  root.makeLink("home/.local/share/pnpm", root / "elsewhere/pnpm");
  std::vector<std::string> paths;
  for (const std::string_view relative :
       {"Library/Caches/App/blob", "Library/Caches/App/missing/deeper",
        "Library/Caches/inside/blob", "Library/Caches/to-documents/report.txt",
        "Library/Caches/to-documents/missing", "Library/Logs/tool.log",
        "Library/Logs/missing/deeper", "Library/Developer/Xcode/Build", ".npm/_cacache/index",
        ".npm/report.txt", ".cache/thumbnails/a.png", ".cache/missing/a",
        ".local/share/pnpm/store/v3/blob", "Documents/report.txt",
        "Library/Containers/com.docker.docker/Data/cache/layer", ".ollama/models/blob",
        ".local/share/Trash/files/old", ".ssh/id_ed25519", "nowhere/at/all"}) {
    paths.push_back(home(relative));
  }
  for (const std::string_view absolute : {"/tmp/build/a.o", "/private/tmp/build", "/var/log/x"}) {
    paths.push_back(fixture.systemPath(absolute));
  }
  std::vector<Decisions> fresh;
  for (const std::string& path : paths) {
    fresh.push_back(decide(path));
  }
  ASSERT_TRUE(std::any_of(fresh.begin(), fresh.end(), [](const Decisions& d) { return d.trash; }));
  ASSERT_TRUE(std::any_of(fresh.begin(), fresh.end(), [](const Decisions& d) { return !d.scan; }));
  for (const bool reversed : {false, true}) {
    const PathResolutionMemo step;
    for (std::size_t index = 0; index < paths.size(); ++index) {
      const std::size_t at = reversed ? paths.size() - 1 - index : index;
      EXPECT_EQ(decide(paths[at]), fresh[at]) << paths[at] << (reversed ? " (reversed)" : "");
    }
  }
}

// A scan keeps nothing read from disk beyond its step: an allow-list folder that becomes a link
// into the documents, or a cache entry that becomes one, is judged anew by the next step.
TEST_F(PathGateStepMemoTests, ALinkChangedBetweenStepsIsSeenByTheLaterStep) {
  root.writeFile("home/Library/Caches/App/blob");
  root.writeFile("home/.cache/tool/blob");
  root.writeFile("home/Documents/private/blob");
  const std::string cacheEntry = home("Library/Caches/App/blob");
  const std::string toolEntry = home(".cache/tool/blob");
  {
    const PathResolutionMemo step;
    EXPECT_EQ(decide(cacheEntry), (Decisions{true, true, false, cacheEntry}));
    EXPECT_EQ(decide(toolEntry), (Decisions{true, true, false, toolEntry}));
  }
  ASSERT_EQ(::rename(home("Library/Caches").c_str(), (root / "old-caches").c_str()), 0);
  root.makeLink("home/Library/Caches", home("Documents"));
  root.writeFile("home/Documents/App/blob");
  ASSERT_EQ(::rename(home(".cache/tool").c_str(), (root / "old-tool").c_str()), 0);
  root.makeLink("home/.cache/tool", home("Documents/private"));
  {
    const PathResolutionMemo step;
    EXPECT_EQ(decide(cacheEntry), (Decisions{false, false, true, home("Documents/App/blob")}));
    EXPECT_EQ(decide(toolEntry), (Decisions{false, false, true, home("Documents/private/blob")}));
  }
}

}  // namespace
}  // namespace corvane

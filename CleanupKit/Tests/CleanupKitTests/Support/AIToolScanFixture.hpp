// A fixture home for the AI tool cleanup scanner: folders and files built by the test, a
// machine context around it and an in-use guard whose process answers the test scripts and
// counts.
#pragma once

#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Sha256.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

class AIToolScanFixture {
 public:
  AIToolScanFixture() : AIToolScanFixture(TemporaryDirectory()) {}
  explicit AIToolScanFixture(TemporaryDirectory directory)
      : root(std::move(directory)),
        home(root.makeFolder("home")),
        context(PlatformContext::forHome(home, root.makeFolder("system"))) {}

  [[nodiscard]] std::string at(std::string_view relative) const {
    return home + "/" + std::string(relative);
  }

  // A guard whose tools answer `activities` (idle when not listed); every probe is counted.
  [[nodiscard]] AIToolCleanupGuard guard() {
    return AIToolCleanupGuard(
        [this](AITool tool) {
          ++probes[tool];
          const auto answer = activities.find(tool);
          return answer == activities.end() ? AIToolCleanupActivity::idle : answer->second;
        },
        [](const std::string&) { return AIToolCleanupActivity::idle; });
  }

  [[nodiscard]] AICleanupInventory scan(
      std::optional<AIDataSection> section = std::nullopt,
      const AIToolCleanupScanner::CancellationPoll& isCancelled = {}) {
    return AIToolCleanupScanner::scan(home, cliInventory, now, section, guard(), isCancelled,
                                      context);
  }

  [[nodiscard]] bool validate(const AICleanupCandidate& candidate) const {
    return AIToolCleanupScanner::validate(candidate, home, {});
  }

  // `count` files of 100 bytes each in the folder at `relative`.
  void fillFolder(std::string_view relative, int count) const {
    const std::string folder = root.makeFolder("home/" + std::string(relative));
    const std::string content(100, 'x');
    for (int index = 0; index < count; ++index) {
      const std::string path = folder + "/f" + std::to_string(index);
      const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ASSERT_GE(descriptor, 0) << path;
      ASSERT_EQ(::write(descriptor, content.data(), content.size()),
                static_cast<ssize_t>(content.size()));
      ::close(descriptor);
    }
  }

  // The digest a measurement of an empty folder (or a single file) must carry: SHA-256 of its one
  // record line, written out here from its status.
  [[nodiscard]] static std::string singleRecordDigest(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    const std::string line =
        path + "|" + std::to_string(status.st_dev) + "|" + std::to_string(status.st_ino) + "|" +
        std::to_string(status.st_mode) + "|" + std::to_string(status.st_uid) + "|" +
        std::to_string(status.st_size) + "|" + std::to_string(status.st_mtim.tv_sec) + ":" +
        std::to_string(status.st_mtim.tv_nsec) + "|" + std::to_string(status.st_ctim.tv_sec) + ":" +
        std::to_string(status.st_ctim.tv_nsec) + "\n";
    return Sha256::hexDigest(line);
  }

  TemporaryDirectory root;
  std::string home;
  PlatformContext context;
  std::optional<std::vector<CliTool>> cliInventory;
  Clock::WallTime now = Clock::WallTime(std::chrono::seconds(1'750'000'000));
  std::map<AITool, AIToolCleanupActivity> activities;
  std::map<AITool, int> probes;
};

// The ids, states and reasons of `candidates` as "id state reason" lines.
inline std::vector<std::string> summaries(const std::vector<AICleanupCandidate>& candidates) {
  std::vector<std::string> lines;
  for (const AICleanupCandidate& candidate : candidates) {
    lines.push_back(candidate.id + " " + std::string(rawValue(candidate.state)) + " " +
                    candidate.reason);
  }
  return lines;
}

}  // namespace corvane::testing

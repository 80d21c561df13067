// A fixture home for the conversation inventory: store files written by the test, scans on a
// clock that stands still, and candidates described by their ids and files relative to the home.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <CleanupKit/AITools/AIConversationInventory.hpp>
#include <PlatformKit/Clock.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

// A distinct UUID per number, lower case.
inline std::string uuid(int number) {
  const std::string digits = std::to_string(number);
  return "0190a3b2-7c4d-4e8f-9a0b-" + std::string(12 - digits.size(), '0') + digits;
}

class ConversationHome {
 public:
  ConversationHome() : home(root.makeFolder("home")) {}

  std::string file(const std::string& relative) const {
    return root.writeFile("home/" + relative, "{\"line\":1}\n");
  }

  [[nodiscard]] AICleanupInventory scan(
      AIInventoryScanLimits limits = {12'000, 12'000, 60.0}, bool includeWorktrees = false,
      const AIConversationInventory::CancellationPoll& isCancelled = {}) const {
    return AIConversationInventory::scan(home, now, limits, includeWorktrees, isCancelled,
                                         settings());
  }

  [[nodiscard]] AIInventorySettings settings() const {
    return AIInventorySettings{"/usr/bin/git", std::make_shared<ManualClock>()};
  }

  // Each candidate as "id = file, file", every path relative to the home ("~").
  [[nodiscard]] std::vector<std::string> describe(const AICleanupInventory& inventory) const {
    const auto relative = [&](std::string text) {
      for (std::size_t at = 0; (at = text.find(home, at)) != std::string::npos;) {
        text.replace(at, home.size(), "~");
      }
      return text;
    };
    std::vector<std::string> lines;
    for (const AICleanupCandidate& candidate : inventory.candidates) {
      std::string line = relative(candidate.id) + " =";
      for (const AIResource& resource : candidate.resources) {
        line += " " + relative(resource.path);
      }
      lines.push_back(line);
    }
    return lines;
  }

  TemporaryDirectory root;
  std::string home;
  Clock::WallTime now = Clock::WallTime(std::chrono::seconds(1'750'000'000));
};

}  // namespace corvane::testing

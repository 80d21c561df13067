// One preview group of the AI tool cleanup page: the candidates of one section and kind, and for
// conversations of one owning tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AIDataKind.hpp>
#include <CleanupKit/AITools/AIDataSection.hpp>
#include <CleanupKit/AITools/AITool.hpp>

namespace corvane {

struct AIToolCleanupGroup {
  // "section:kind", with ":tool" for a conversation group.
  std::string id;
  AIDataKind kind = AIDataKind::cache;
  AIDataSection section = AIDataSection::appData;
  std::optional<AITool> owner;
  // Every candidate, in candidate order.
  std::vector<AICleanupCandidate> all;
  // Those passing the age filter, largest first, ties by id.
  std::vector<AICleanupCandidate> visible;
  std::uint64_t eligibleBytes = 0;
  std::uint64_t totalBytes = 0;

  // The visible candidates that may be selected, in order.
  [[nodiscard]] std::vector<AICleanupCandidate> selectable() const {
    std::vector<AICleanupCandidate> result;
    for (const AICleanupCandidate& candidate : visible) {
      if (candidate.canSelect()) {
        result.push_back(candidate);
      }
    }
    return result;
  }

  friend bool operator==(const AIToolCleanupGroup&, const AIToolCleanupGroup&) = default;
};

}  // namespace corvane

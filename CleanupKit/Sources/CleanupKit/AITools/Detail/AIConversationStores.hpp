// The walk of the six conversation stores and the sessions it collects, one group per store.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AIInventoryMetadata.hpp>
#include <CleanupKit/AITools/AITool.hpp>

namespace corvane::AIConversationInventory::Detail {

// The sessions of one store.
struct Group {
  AITool tool = AITool::codex;
  // The context's home, "/" and the store's relative path.
  std::string root;
  // The store's layout name ("codex_rollout").
  std::string format;
  // Session key to the session's files in capture order; a key enters with its first file.
  std::map<std::string, std::vector<AIResource>> sessions;

  // Captures `path` through `context` into `session`; nothing happens when nothing is captured.
  void add(std::string_view path, const std::string& session, AIInventoryMetadata& context);

  // One candidate per session, the keys in ascending order.
  [[nodiscard]] std::vector<AICleanupCandidate> candidates() const;
};

// Walks the stores in their fixed order, each listing and capture through `context`.
[[nodiscard]] std::vector<Group> walkStores(AIInventoryMetadata& context);

}  // namespace corvane::AIConversationInventory::Detail

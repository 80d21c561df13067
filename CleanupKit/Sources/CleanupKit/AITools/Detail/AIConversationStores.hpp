// The walk of the six conversation stores and the sessions it collects, one group per store, and
// the walk of the one part of them that holds a given session.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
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

// The part of the stores that holds one session: its store (an index into the fixed order) and,
// in the stores kept by project or workspace, the session's own project folder.
struct SessionRegion {
  std::size_t store = 0;
  // Empty for the Codex stores, where a session's files may lie in any dated folder.
  std::string project;
  // The session key within the store.
  std::string session;
};

// Where the session of a conversation candidate lies under `context`'s home, judged by its tool,
// its "storeRoot" and its id; nothing when they name no store of that home or a session key the
// store's layout cannot have produced.
[[nodiscard]] std::optional<SessionRegion> regionOf(const AICleanupCandidate& candidate,
                                                    const AIInventoryMetadata& context);

// Walks the store of `region` alone, only its project folder when it has one, exactly as the
// full walk would.
[[nodiscard]] Group walkRegion(const SessionRegion& region, AIInventoryMetadata& context);

}  // namespace corvane::AIConversationInventory::Detail

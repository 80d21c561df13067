// One run of the AI tool cleanup executor: what it has moved, put back and failed so far, and the
// settling of one candidate after another.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <CleanupKit/AITools/AIConversationInventory.hpp>
#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>

namespace corvane::AIToolCleanupExecutor::Detail {

// A resource as the inventory captured it and where it now lies in the Trash.
struct Moved {
  AIResource resource;
  std::string destination;
};

// Puts the moved item back at its former path with an exclusive rename between the two folders
// it was checked in, only while nothing has taken that path and both folders and the item are
// still the recorded nodes; then drops the item's Trash info file. True only when it is back.
[[nodiscard]] bool restore(const Moved& moved);

class Run {
 public:
  Run(const Execution& execution, std::string home);

  // Moves the candidate whole or records why not (see `execute`).
  void settle(const AICleanupCandidate& candidate);

  // The path of every resource moved, in moving order, including those put back.
  [[nodiscard]] const std::vector<std::string>& touchedPaths() const { return touchedPaths_; }
  [[nodiscard]] CleanupResult& result() { return result_; }

 private:
  // The resource is, lies in, holds or is reached by another path of one this run left in the
  // Trash.
  [[nodiscard]] bool overlapsTrash(const AIResource& resource) const;
  // The code that fails the candidate before anything moves, or nothing.
  [[nodiscard]] std::optional<std::string> earlyCode(const AICleanupCandidate& candidate) const;
  [[nodiscard]] bool checkBeforeFirstMove(const AICleanupCandidate& candidate);
  [[nodiscard]] bool checkBeforeMove(const AICleanupCandidate& candidate,
                                     const std::set<std::string>& moved);
  // The execution's conversation proof, else the inventory's own for this run.
  [[nodiscard]] bool conversationHolds(const AICleanupCandidate& candidate,
                                       const std::set<std::string>& moved);
  // The code that keeps `resource` from moving now, or nothing; on success the item moved is
  // appended to `items`.
  [[nodiscard]] std::optional<std::string> moveResource(const AICleanupCandidate& candidate,
                                                        const AIResource& resource,
                                                        std::set<std::string>& moved,
                                                        std::vector<Moved>& items);
  // The activity of the tools the resource concerns: "in_use", "probe_unknown" or nothing.
  [[nodiscard]] std::optional<std::string> activityCode(const AICleanupCandidate& candidate,
                                                        const AIResource& resource) const;
  void fail(const AICleanupCandidate& candidate, const std::string& code,
            const std::set<std::string>& moved, std::vector<Moved>& items);
  void account(const std::vector<Moved>& items);
  [[nodiscard]] bool isCancelled() const { return execution_.cancellation.stop_requested(); }

  const Execution& execution_;
  std::string home_;
  UserFolders folders_;
  std::vector<std::string> touchedPaths_;
  std::set<std::string> modelPathsMoved_;
  // The resources this run left in the Trash, by path and by identity.
  std::set<std::string, std::less<>> pathsInTrash_;
  std::unordered_set<std::string> identitiesInTrash_;
  AIConversationInventory::RunProof conversationProof_;
  CleanupResult result_;
};

}  // namespace corvane::AIToolCleanupExecutor::Detail

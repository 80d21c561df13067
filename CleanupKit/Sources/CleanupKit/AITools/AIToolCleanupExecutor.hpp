// Moving approved AI tool cleanup candidates to the Trash, and the revalidation of one captured
// resource that every move and the AI tool guard rely on. Nothing is deleted: every resource is
// checked again right before it moves, and a conversation or model that cannot move whole is put
// back where it was.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AIResource.hpp>
#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::AIToolCleanupExecutor {

// Receives the share of candidates begun, 0 to 1, on the calling thread.
using ProgressHandler = std::function<void(double)>;

// The collaborators of a run.
struct Execution {
  // Whether the candidate is still exactly what its inventory offered, once the paths already
  // moved in this run are gone.
  using Proof = std::function<bool(const AICleanupCandidate& candidate, const std::string& home,
                                   const std::set<std::string>& movedPaths)>;
  // Moves the resource's captured item into the Trash and answers where it now lies.
  using Recycle = std::function<UninstallFileBoundary::Outcome<std::string>(const AIResource&)>;

  AIToolCleanupGuard cleanupGuard;
  // Empty: the conversation inventory's proof for the run (`AIConversationInventory::RunProof`),
  // which walks each session's store once per run and checks its files at every question.
  Proof conversationProof;
  Proof modelProof;
  Recycle recycle;
  // The machine: its user folders judge the home, its Trash receives what moves.
  PlatformContext context;
  // The shared lease table and notification centre when null.
  ResourceMutationCoordinator* coordinator = nullptr;
  const NotificationCenter* notificationCenter = nullptr;
  // Seen before every candidate and every resource, and by the cache folders' measurement.
  CancellationToken cancellation;

  // The live guard, the conversation and model inventories' own proofs (the conversation proof
  // left empty, so each run has its own), moves through the file boundary into the context's
  // freedesktop Trash, the shared lease table and centre.
  [[nodiscard]] static Execution live(const PlatformContext& context);
};

// Moves the candidates, in order, to the Trash under one lease of all their paths (and of the
// model store when a model is among them), synchronously on the calling thread. Every resource
// is revalidated right before it moves and verified after; a model's own blobs move before its
// manifest. A conversation or model that fails is put back, newest move first. The result lists
// every failure as "code:context path" ("mutation_busy" alone when the lease is refused;
// "rollback_failed:" path " → " Trash path for an item that could not be put back), and the
// paths left in the Trash. Progress is i/n before candidate i and 1.0 at the end; the moved
// paths are posted as changed. With no candidates nothing happens at all. Never fails. Without
// `execution`, the live collaborators of this process's context when `home` is its home folder,
// else of a context with every folder at its default below `home`.
[[nodiscard]] CleanupResult execute(const std::vector<AICleanupCandidate>& candidates,
                                    std::string_view home, const ProgressHandler& onProgress);
[[nodiscard]] CleanupResult execute(const std::vector<AICleanupCandidate>& candidates,
                                    std::string_view home, const ProgressHandler& onProgress,
                                    const Execution& execution);

// True only when the resource is still exactly what was captured: the file boundary validates
// its recorded item and folder, its path is physical (no link anywhere along it), the recorded
// owner is the current user, and a fresh capture of the path with the same byte count succeeds
// with the same identity and modification time. Never fails; every failure answers false.
[[nodiscard]] bool resourceStillMatches(const AIResource& resource);

}  // namespace corvane::AIToolCleanupExecutor

// Moving approved AI tool cleanup candidates to the Trash, and the revalidation of one captured
// resource that every move and the AI tool guard rely on.
#pragma once

#include <CleanupKit/AITools/AIResource.hpp>

namespace corvane::AIToolCleanupExecutor {

// True only when the resource is still exactly what was captured: the file boundary validates
// its recorded item and folder, its path is physical (no link anywhere along it), the recorded
// owner is the current user, and a fresh capture of the path with the same byte count succeeds
// with the same identity and modification time. Never fails; every failure answers false.
[[nodiscard]] bool resourceStillMatches(const AIResource& resource);

}  // namespace corvane::AIToolCleanupExecutor

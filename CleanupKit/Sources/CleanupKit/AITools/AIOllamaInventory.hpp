// The local model inventory: the models that Ollama keeps in the standard store below the home
// folder, one candidate per model tag offering only the files that belong to that model alone,
// each carrying a proof of the whole store as scanned, and the check, repeated before every move,
// that a model is still exactly what was reviewed. Stateless; only reads the file system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AICleanupInventory.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane::AIOllamaInventory {

using CancellationPoll = std::function<bool()>;
// Looks up one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The bounds of one reading of the store. The defaults are the only values the system uses.
struct Budget {
  // Directory entries counted in the manifests tree (skipped names do not count).
  std::int64_t maxTreeEntries = 24'000;
  std::int64_t maxManifests = 4096;
  std::int64_t maxManifestBytes = 1'048'576;
  std::int64_t maxTotalManifestBytes = 16'777'216;
  // Digest references summed over the accepted manifests.
  std::int64_t maxReferences = 65'536;
  // Monotonic seconds since the manifests walk began.
  double maxReadSeconds = 5.0;

  friend bool operator==(const Budget&, const Budget&) = default;
};

// What the inventory takes from its caller besides the home folder.
struct Settings {
  // Where "OLLAMA_MODELS" is read; the process environment when empty.
  EnvironmentLookup environment;
  // The monotonic readings of the time budget; the system's clock when absent.
  std::shared_ptr<const Clock> clock;
};

// One candidate per manifest of the store at the physical home's ".ollama/models", in manifest
// path order: ready with the manifest and its exclusive blobs as resources when the store was
// read completely, otherwise unknown without resources. Never fails: "modelPathUnsafe",
// "modelGraphIncomplete", "modelStandardRootOnly" (the store exists) and "modelRootUnverified"
// ("OLLAMA_MODELS" names another store), sorted.
[[nodiscard]] AICleanupInventory scan(std::string_view home, Clock::WallTime now,
                                      const CancellationPoll& isCancelled = {},
                                      const Settings& settings = {});
[[nodiscard]] AICleanupInventory scan(std::string_view home, Clock::WallTime now, Budget budget,
                                      const CancellationPoll& isCancelled = {},
                                      const Settings& settings = {});

// Whether a model candidate of this inventory may still be moved, once the paths in
// `excludingMovedPaths` (moved earlier in the same run, all gone) are away: a fresh complete
// reading of the store matches the candidate's store proof except for those paths, which must be
// whole other models or the candidate's own blobs (never its manifest), and every remaining file
// of the candidate is unchanged. Every failure answers false.
[[nodiscard]] bool validateModel(const AICleanupCandidate& candidate, std::string_view home,
                                 const std::set<std::string>& excludingMovedPaths,
                                 const Settings& settings = {});

}  // namespace corvane::AIOllamaInventory

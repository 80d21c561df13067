// The scan: one reading of the store, one candidate per manifest with the store proof in its
// metadata.
#include <algorithm>
#include <cstdlib>

#include <CleanupKit/AITools/AIOllamaInventory.hpp>
#include <CleanupKit/AITools/AIResourceTotals.hpp>
#include <CleanupKit/AITools/Detail/AIOllamaOriginalProof.hpp>
#include <CleanupKit/AITools/Detail/AIOllamaSettings.hpp>

namespace corvane::AIOllamaInventory {
namespace {

using namespace Detail;

// Builds one candidate from a manifest. The exclusive paths decide what may be moved, while the
// manifest and all its referenced blobs feed the displayed size and last activity. The graph hash
// and proof text are the same for every candidate of a scan, so the caller computes them once.
AICleanupCandidate candidateOf(const Manifest& manifest, const Graph& graph,
                               const std::string& graphHash,
                               const std::optional<std::string>& proofText) {
  const std::vector<std::string> exclusive = exclusivePaths(manifest, graph);
  // A complete reading is not enough: without a proof text validateModel has nothing to compare
  // against, so the candidate stays unknown and its resource list stays empty.
  const bool ready = proofText && graph.complete;
  std::vector<AIResource> resources;
  if (ready) {
    for (const std::string& path : exclusive) {
      const auto proof = graph.proofs.find(path);
      if (proof != graph.proofs.end() && proof->second.resource) {
        resources.push_back(*proof->second.resource);
      }
    }
  }
  std::vector<std::string> allPaths = {manifest.path};
  for (const std::string& digest : manifest.references) {
    allPaths.push_back(blobPath(graph.root, digest));
  }
  // Shared blobs count here too, so fullModelBytes can be larger than the sum of the offered
  // resources.
  std::vector<AIResource> modelResources;
  std::optional<Clock::WallTime> lastActivity;
  for (const std::string& path : allPaths) {
    const auto proof = graph.proofs.find(path);
    if (proof == graph.proofs.end()) {
      continue;
    }
    if (proof->second.resource) {
      modelResources.push_back(*proof->second.resource);
    }
    // The newest modification time wins. The first path with a proof is compared with itself,
    // which seeds the value; when no path has a proof, it stays empty.
    lastActivity =
        std::max(lastActivity.value_or(proof->second.modifiedAt), proof->second.modifiedAt);
  }
  // exclusivePaths puts the manifest itself first, so one is taken off before subtracting. With 5
  // references and 4 exclusive paths, 3 blobs are exclusive and 5 - 3 = 2 are counted as shared. A
  // blob with extra hard links also lands in this count.
  const std::size_t sharedBlobs = manifest.references.size() - (exclusive.size() - 1);
  return AICleanupCandidate::make({
      .id = "ollama:model:" + manifest.path,
      .tool = AITool::ollama,
      .kind = AIDataKind::model,
      .title = manifest.name,
      .resources = std::move(resources),
      .state = ready ? AICandidateState::ready : AICandidateState::unknown,
      .reason = ready ? "modelExclusive" : std::string(incompleteIssue),
      .lastActivity = lastActivity,
      .metadata =
          {
              {"modelName", manifest.name},
              {"manifestSHA256", manifest.hash},
              {"graphSHA256", graphHash},
              {"storeScope", "standard"},
              {"activityEvidence", "filesystemModification"},
              {"originalGraphProof", proofText.value_or("")},
              {"fullModelBytes", std::to_string(AIResourceTotals::bytes(modelResources))},
              {"sharedBlobCount", std::to_string(sharedBlobs)},
              {"resourceProofs", proofJSON(exclusive, graph)},
          },
      .cliTool = std::nullopt,
      .contextPath = manifest.path,
  });
}

}  // namespace

AICleanupInventory scan(std::string_view home, Clock::WallTime now,
                        const CancellationPoll& isCancelled, const Settings& settings) {
  return scan(home, now, Budget{}, isCancelled, settings);
}

AICleanupInventory scan(std::string_view home, Clock::WallTime now, Budget budget,
                        const CancellationPoll& isCancelled, const Settings& settings) {
  // The two empty arguments are the moved paths and their recorded signatures, which only
  // validateModel fills in.
  const Graph graph = readGraph(home, budget, {}, {}, isCancelled, *clockOf(settings));
  const bool elsewhere = configuredElsewhere(graph.root, environmentOf(settings));
  if (!graph.exists) {
    return AICleanupInventory{
        {},
        elsewhere ? std::vector<std::string>{"modelRootUnverified"} : std::vector<std::string>{},
        now};
  }
  // Hash and proof must come from the same graph: validateModel hashes the decoded proof again and
  // expects exactly this value.
  const std::string graphHash = graph.hash();
  const std::optional<std::string> proofText = OriginalProof::of(graph).json();
  // The pointers refer into the graph's own manifests, which stay unchanged until the function
  // returns, so sorting copies no manifest.
  std::vector<const Manifest*> ordered;
  for (const Manifest& manifest : graph.manifests) {
    ordered.push_back(&manifest);
  }
  std::sort(ordered.begin(), ordered.end(),
            [](const Manifest* a, const Manifest* b) { return a->path < b->path; });
  std::vector<AICleanupCandidate> candidates;
  for (const Manifest* manifest : ordered) {
    candidates.push_back(candidateOf(*manifest, graph, graphHash, proofText));
  }
  // A set keeps the issues sorted and free of duplicates, so adding one that the reading already
  // reported changes nothing.
  std::set<std::string> issues = graph.issues;
  if (!proofText) {
    issues.emplace(incompleteIssue);
  }
  issues.emplace("modelStandardRootOnly");
  if (elsewhere) {
    issues.emplace("modelRootUnverified");
  }
  return AICleanupInventory{std::move(candidates), {issues.begin(), issues.end()}, now};
}

}  // namespace corvane::AIOllamaInventory

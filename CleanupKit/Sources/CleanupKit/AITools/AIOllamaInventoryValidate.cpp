// The check before every move of a model's file: a fresh reading of the store judged against the
// proof the candidate carries, allowing only for what the same run has already moved.
#include <algorithm>
#include <cerrno>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <CleanupKit/AITools/AIOllamaInventory.hpp>
#include <CleanupKit/AITools/Detail/AIOllamaOriginalProof.hpp>
#include <CleanupKit/AITools/Detail/AIOllamaSettings.hpp>

namespace corvane::AIOllamaInventory {
namespace {

using namespace Detail;

// An absent key gives nothing, which callers can tell apart from a key stored with an empty value.
std::optional<std::string> metadataValue(const AICleanupCandidate& candidate,
                                         const std::string& key) {
  const auto found = candidate.metadata.find(key);
  return found == candidate.metadata.end() ? std::nullopt
                                           : std::optional<std::string>(found->second);
}

// Parsing without exceptions turns malformed text into a discarded value, which is not an object
// and so gives nothing. One value that is not a string rejects the whole map rather than dropping
// that path.
std::optional<std::map<std::string, std::string>> decodeSignatures(std::string_view text) {
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (!document.is_object()) {
    return std::nullopt;
  }
  std::map<std::string, std::string> signatures;
  for (const auto& [path, value] : document.items()) {
    if (!value.is_string()) {
      return std::nullopt;
    }
    signatures[path] = value.get<std::string>();
  }
  return signatures;
}

// Only ENOENT counts as gone. A permission error leaves the answer false, and because lstat does
// not follow links, a dangling link still counts as present.
bool isGone(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

std::set<std::string> asSet(const std::vector<std::string>& paths) {
  return {paths.begin(), paths.end()};
}

}  // namespace

// Works from cheap checks to costly ones: the candidate's kind and the moved paths, the decoded
// proofs, a fresh reading of the store, the hashes, the path sets, and last each remaining file.
// The candidate's own manifest must not have moved, since it is what ties its blobs to the model.
bool validateModel(const AICleanupCandidate& candidate, std::string_view home,
                   const std::set<std::string>& moved, const Settings& settings) {
  if (candidate.tool != AITool::ollama || candidate.kind != AIDataKind::model ||
      moved.contains(candidate.contextPath) || !std::all_of(moved.begin(), moved.end(), isGone)) {
    return false;
  }
  // The size limits are checked before parsing, so an oversized text is refused without being
  // decoded.
  const std::optional<std::string> proofText = metadataValue(candidate, "originalGraphProof");
  if (!proofText || proofText->size() > maxProofBytes) {
    return false;
  }
  const std::optional<OriginalProof> proof = OriginalProof::decode(*proofText);
  const std::optional<std::string> resourceText = metadataValue(candidate, "resourceProofs");
  if (!proof || !resourceText || resourceText->size() > maxResourceProofBytes) {
    return false;
  }
  const std::optional<std::map<std::string, std::string>> resourceProofs =
      decodeSignatures(*resourceText);
  if (!resourceProofs) {
    return false;
  }
  // Sorts the moved paths by what the proof says they were. A moved blob of a model that stays
  // still has a line in the proof's hash, so its recorded signature is handed to the reading for
  // the two hashes to agree.
  std::set<std::string> movedManifests;
  std::map<std::string, std::string> excludedProofs;
  for (const std::string& path : moved) {
    if (proof->manifests.contains(path)) {
      movedManifests.insert(path);
    }
    if (const auto blob = proof->blobs.find(path); blob != proof->blobs.end()) {
      excludedProofs.insert(*blob);
    }
  }
  // Uses the default budget and a poll that never cancels.
  const Graph graph = readGraph(
      home, Budget{}, moved, excludedProofs, [] { return false; }, *clockOf(settings));
  const auto manifest =
      std::find_if(graph.manifests.begin(), graph.manifests.end(),
                   [&](const Manifest& entry) { return entry.path == candidate.contextPath; });
  // Two hash comparisons do different work. The full hash ties the proof to the graphSHA256 stored
  // at scan time; the one without moved manifests ties it to the store as it is now. If models A
  // and B were scanned and B has moved, B's line and the blobs only B used drop out, while a blob
  // shared with A must still match.
  if (!graph.complete || manifest == graph.manifests.end() || !proof->isBounded(graph.root) ||
      proof->hash({}) != metadataValue(candidate, "graphSHA256") ||
      candidate.id != "ollama:model:" + manifest->path ||
      metadataValue(candidate, "manifestSHA256") != manifest->hash ||
      proof->hash(movedManifests) != graph.hash()) {
    return false;
  }
  // The exclusive files are worked out again from the proof instead of being taken from the
  // candidate. Resources and signed paths must both equal that set, so a missing or an extra path
  // fails, and so does a candidate without resources.
  const std::vector<std::string> exclusive = proof->exclusivePaths(manifest->path, graph.root);
  std::set<std::string> resourcePaths;
  for (const AIResource& resource : candidate.resources) {
    resourcePaths.insert(resource.path);
  }
  std::set<std::string> signedPaths;
  for (const auto& entry : *resourceProofs) {
    signedPaths.insert(entry.first);
  }
  if (asSet(exclusive) != resourcePaths || signedPaths != asSet(exclusive)) {
    return false;
  }
  // Each signature must repeat what the store proof holds for that path, looked up among the
  // manifests first and then the blobs. A path found in neither fails.
  for (const auto& [path, recorded] : *resourceProofs) {
    const auto entry = proof->manifests.find(path);
    const auto blob = proof->blobs.find(path);
    if (entry != proof->manifests.end() ? entry->second.signature != recorded
                                        : blob == proof->blobs.end() || blob->second != recorded) {
      return false;
    }
  }
  // Another model may be missing only as a whole. If B owned its manifest, b1 and b2, then moving
  // all three is accepted, but moving only the manifest and b1 fails because b2 was left behind.
  std::set<std::string> accountedFor = asSet(exclusive);
  for (const std::string& movedManifest : movedManifests) {
    const std::vector<std::string> whole = proof->exclusivePaths(movedManifest, graph.root);
    if (!std::all_of(whole.begin(), whole.end(),
                     [&](const std::string& path) { return moved.contains(path); })) {
      return false;
    }
    accountedFor.insert(whole.begin(), whole.end());
  }
  // Catches moved paths that no rule covers, such as a blob whose other model still has its
  // manifest, or a path the proof never listed.
  if (!std::all_of(moved.begin(), moved.end(),
                   [&](const std::string& path) { return accountedFor.contains(path); })) {
    return false;
  }
  // Files already moved are skipped, as isGone has confirmed them absent. The others must pass the
  // boundary check and agree with the fresh reading in signature, identity, modification time and
  // size.
  return std::all_of(
      candidate.resources.begin(), candidate.resources.end(), [&](const AIResource& resource) {
        if (moved.contains(resource.path)) {
          return true;
        }
        const auto fresh = graph.proofs.find(resource.path);
        const auto recorded = resourceProofs->find(resource.path);
        return UninstallFileBoundary::validate(resource.boundary) && fresh != graph.proofs.end() &&
               recorded != resourceProofs->end() && recorded->second == fresh->second.signature &&
               fresh->second.resource && fresh->second.resource->identity == resource.identity &&
               fresh->second.resource->modifiedAt == resource.modifiedAt &&
               fresh->second.bytes == resource.bytes;
      });
}

}  // namespace corvane::AIOllamaInventory

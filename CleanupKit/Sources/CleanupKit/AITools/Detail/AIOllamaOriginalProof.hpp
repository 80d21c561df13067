// The store as a model candidate saw it at scan time: every manifest's hash, signature and
// digests and every blob's signature. Carried as compact JSON in the candidate's metadata and
// judged against a fresh reading before each move.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/AITools/Detail/AIOllamaGraph.hpp>

namespace corvane::AIOllamaInventory::Detail {

// The longest proof text a candidate carries, and the longest map of its own files' signatures.
inline constexpr std::size_t maxProofBytes = 33'554'432;
inline constexpr std::size_t maxResourceProofBytes = 1'048'576;

struct OriginalProof {
  struct Entry {
    std::string hash;
    // "?" when the graph held no proof for the manifest.
    std::string signature;
    std::set<std::string> references;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  std::map<std::string, Entry> manifests;
  // Blob path to signature; blobs the graph held no proof for are left out.
  std::map<std::string, std::string> blobs;
  std::string root;

  // The proof of `graph` (its excluded signatures are no part of it).
  [[nodiscard]] static OriginalProof of(const Graph& graph);
  // The proof decoded from its JSON text; nothing for malformed text or a missing key.
  [[nodiscard]] static std::optional<OriginalProof> decode(std::string_view json);

  // Compact JSON with sorted keys; nothing when it cannot be encoded or exceeds `maxProofBytes`.
  [[nodiscard]] std::optional<std::string> json() const;

  // Whether the proof is of the store at `root` and within the reading's bounds: at most 4096
  // manifests and 65,536 blobs and digests, manifest paths below its "manifests" folder naming
  // a valid model, well-formed hashes, signatures and digests, and a signature for exactly the
  // blobs its manifests reference.
  [[nodiscard]] bool isBounded(std::string_view root) const;

  // `Graph::hash` rebuilt from the proof without the manifests in `excluding`; with none excluded
  // it equals the hash of the graph the proof was made of.
  [[nodiscard]] std::string hash(const std::set<std::string>& excluding) const;

  // The manifest followed by the blobs, in digest order, that only it references and whose
  // recorded link count is 1; empty when the proof has no such manifest.
  [[nodiscard]] std::vector<std::string> exclusivePaths(const std::string& manifestPath,
                                                        std::string_view root) const;

  friend bool operator==(const OriginalProof&, const OriginalProof&) = default;
};

// Compact JSON with sorted keys of each of `paths` that has a proof in `graph` to its signature;
// "{}" when it cannot be encoded.
[[nodiscard]] std::string proofJSON(const std::vector<std::string>& paths, const Graph& graph);

// The manifest's path followed by the blob paths, in digest order, of the digests only it
// references whose blob, when proved, has a single link.
[[nodiscard]] std::vector<std::string> exclusivePaths(const Manifest& manifest, const Graph& graph);

}  // namespace corvane::AIOllamaInventory::Detail

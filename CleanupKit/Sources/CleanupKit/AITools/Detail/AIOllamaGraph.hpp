// The local model store read into a bounded, verified graph: every manifest with the digests it
// references, a proof of every file and folder the reading relied on, and the issues met. Only
// reads; blob contents are never opened.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <CleanupKit/AITools/AIOllamaInventory.hpp>
#include <CleanupKit/AITools/AIResource.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane::AIOllamaInventory::Detail {

// The host folder under which the runtime keeps models of its default registry.
inline constexpr std::string_view defaultRegistryHost = "registry.ollama.ai";
// The variable through which the runtime is pointed at another store.
inline constexpr std::string_view modelsVariable = "OLLAMA_MODELS";

inline constexpr std::string_view pathUnsafeIssue = "modelPathUnsafe";
inline constexpr std::string_view incompleteIssue = "modelGraphIncomplete";

// What the reading relied on for one file.
struct Proof {
  std::string signature;
  // The captured resource's byte count: the allocated size.
  std::uint64_t bytes = 0;
  // The status record's size.
  std::uint64_t logicalBytes = 0;
  std::uint64_t links = 0;
  Clock::WallTime modifiedAt;
  std::optional<AIResource> resource;

  friend bool operator==(const Proof&, const Proof&) = default;
};

struct Manifest {
  std::string path;
  // As `displayName` gives it.
  std::string name;
  // SHA-256 of the bytes read, lower-case hexadecimal.
  std::string hash;
  // The configuration's and every layer's digest.
  std::set<std::string> references;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

struct Graph {
  std::string root;
  bool exists = false;
  // Cleared by every failure of the reading.
  bool complete = true;
  // In walk order.
  std::vector<Manifest> manifests;
  // Every accepted manifest and every verified blob, by path.
  std::map<std::string, Proof> proofs;
  // Digest to the accepted manifests that reference it.
  std::map<std::string, std::set<std::string>> references;
  // Digest to the size the manifests declare.
  std::map<std::string, std::uint64_t> sizes;
  // Signatures the caller supplied for blobs already moved away; only `hash` reads them.
  std::map<std::string, std::string> excludedProofs;
  std::set<std::string> issues;

  // SHA-256 over every manifest (path, hash, signature) in path order and every referenced blob
  // (path, signature, an excluded signature standing in for a moved blob, "?" for none) in digest
  // order; the same for the same store whatever order the walk met it in.
  [[nodiscard]] std::string hash() const;
};

// SHA-256 of the lines joined by line feeds (none after the last), lower-case hexadecimal.
[[nodiscard]] std::string linesHash(const std::vector<std::string>& lines);
// The hash lines of one manifest and of one blob, fields separated by NUL.
[[nodiscard]] std::string manifestLine(const std::string& path, const std::string& hash,
                                       const std::string& signature);
[[nodiscard]] std::string blobLine(const std::string& path, const std::string& signature);

// The blob file of `digest` ("sha256:" and 64 digits) in the store at `root`.
[[nodiscard]] std::string blobPath(std::string_view root, std::string_view digest);

// "sha256:" followed by exactly 64 lower-case hexadecimal digits.
[[nodiscard]] bool isDigest(std::string_view digest);

// `realpath` of the path, standardised; nothing when it cannot be resolved. A path is canonical
// when this gives it back unchanged.
[[nodiscard]] std::optional<std::string> physical(std::string_view path);

// Eleven decimal fields joined by ":": device, inode, mode, owner, link count, size, blocks,
// modification seconds and nanoseconds, status change seconds and nanoseconds. The fifth is the
// link count, which the candidate proofs read back.
[[nodiscard]] std::string signature(const struct stat& status);

// The signature of a canonical folder of the user's own that no one else may write to.
[[nodiscard]] std::optional<std::string> directoryProof(std::string_view path);

// The proof of a canonical regular file of the user's own that no one else may write to,
// captured as a resource whose boundary still validates.
[[nodiscard]] std::optional<Proof> fileProof(std::string_view path);

// The bytes of the file, read without following a link, only while its signature stays
// `expected` from opening to the end and it holds no more than `limit` bytes.
[[nodiscard]] std::optional<std::string> readManifest(const std::string& path,
                                                      std::string_view expected,
                                                      std::int64_t limit);

// Digest to size of the configuration and the layers of a version 2 image manifest; nothing for
// any other document, more than 512 layers, a malformed digest or one digest with two sizes.
[[nodiscard]] std::optional<std::map<std::string, std::uint64_t>> parseManifest(
    std::string_view bytes);

// The model's name from the host, namespace, model and tag folders: the tagged name alone for the
// default registry's "library", the namespace before it for another namespace, and the host too
// for another host. Nothing unless there are exactly four valid names.
[[nodiscard]] std::optional<std::string> displayName(const std::vector<std::string>& components);

// The runtime's store variable names a store other than `root`.
[[nodiscard]] bool configuredElsewhere(std::string_view root, const EnvironmentLookup& environment);

// Reads the store below the physical home within `budget`. Blobs in `excluding` that are gone
// are skipped; `excludedProofs` stand in for them in the hash. Never fails: every failure is an
// issue of the graph.
[[nodiscard]] Graph readGraph(std::string_view home, const Budget& budget,
                              const std::set<std::string>& excluding,
                              const std::map<std::string, std::string>& excludedProofs,
                              const std::function<bool()>& isCancelled, const Clock& clock);

}  // namespace corvane::AIOllamaInventory::Detail

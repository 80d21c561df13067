// The store proof: made from a graph, written and read as compact JSON with sorted keys, bounded,
// hashed like the graph and asked which files belong to one model alone.
#include <algorithm>

#include <nlohmann/json.hpp>

#include <CleanupKit/AITools/Detail/AIOllamaOriginalProof.hpp>
#include <CleanupKit/Detail/PathChecks.hpp>

namespace corvane::AIOllamaInventory::Detail {
namespace {

// Limits that isBounded applies to a decoded proof. maxPathBytes also bounds the length of each
// signature.
constexpr std::size_t maxManifestEntries = 4096;
constexpr std::size_t maxBlobs = 65'536;
constexpr std::size_t maxDigests = 65'536;
constexpr std::size_t maxDigestsPerManifest = 513;
constexpr std::size_t maxPathBytes = 1024;

// dump throws when a string is not valid UTF-8, so a path with such bytes gives no text instead of
// an exception.
std::optional<std::string> compact(const nlohmann::json& value) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// The signature text's fifth field, the link count, is exactly "1".
bool hasSingleLink(const std::string& signature) {
  // Splits at ":" and drops empty pieces, so "a::b" gives two fields. At the last piece find
  // returns npos, which min turns into the text's length, and the next start lies past the end and
  // stops the loop. The placeholder "?" gives one field and so never counts as single-linked.
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start <= signature.size()) {
    const std::size_t end = std::min(signature.find(':', start), signature.size());
    if (end > start) {
      fields.push_back(std::string_view(signature).substr(start, end - start));
    }
    start = end + 1;
  }
  return fields.size() == 11 && fields[4] == "1";
}

// A missing key and a value of another type give the same empty answer, so callers treat both as
// malformed.
std::optional<std::string> stringValue(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// All three members are required, and one bad digest rejects the entry. Repeated digests merge in
// the set. Only the shape is checked here; isBounded judges lengths and digest format.
std::optional<OriginalProof::Entry> decodeEntry(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  std::optional<std::string> hash = stringValue(value, "hash");
  std::optional<std::string> signature = stringValue(value, "signature");
  const auto references = value.find("references");
  if (!hash || !signature || references == value.end() || !references->is_array()) {
    return std::nullopt;
  }
  OriginalProof::Entry entry{std::move(*hash), std::move(*signature), {}};
  for (const nlohmann::json& digest : *references) {
    if (!digest.is_string()) {
      return std::nullopt;
    }
    entry.references.insert(digest.get<std::string>());
  }
  return entry;
}

}  // namespace

// A manifest without a file proof is kept with the signature "?", while a blob without one is left
// out. hash then writes "?" for that blob, and isBounded refuses the proof because a referenced
// blob is not recorded.
OriginalProof OriginalProof::of(const Graph& graph) {
  OriginalProof proof;
  proof.root = graph.root;
  for (const Manifest& manifest : graph.manifests) {
    const auto found = graph.proofs.find(manifest.path);
    proof.manifests[manifest.path] =
        Entry{manifest.hash, found == graph.proofs.end() ? "?" : found->second.signature,
              manifest.references};
  }
  for (const auto& entry : graph.references) {
    const std::string blob = blobPath(graph.root, entry.first);
    if (const auto found = graph.proofs.find(blob); found != graph.proofs.end()) {
      proof.blobs[blob] = found->second.signature;
    }
  }
  return proof;
}

// Checks structure only and returns nothing at the first mismatch. A caller must still use
// isBounded before relying on the paths, digests and counts.
std::optional<OriginalProof> OriginalProof::decode(std::string_view json) {
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (!document.is_object()) {
    return std::nullopt;
  }
  const auto blobs = document.find("blobs");
  const auto manifests = document.find("manifests");
  std::optional<std::string> root = stringValue(document, "root");
  if (!root || blobs == document.end() || !blobs->is_object() || manifests == document.end() ||
      !manifests->is_object()) {
    return std::nullopt;
  }
  OriginalProof proof;
  proof.root = std::move(*root);
  for (const auto& [path, signature] : blobs->items()) {
    if (!signature.is_string()) {
      return std::nullopt;
    }
    proof.blobs[path] = signature.get<std::string>();
  }
  for (const auto& [path, value] : manifests->items()) {
    std::optional<Entry> entry = decodeEntry(value);
    if (!entry) {
      return std::nullopt;
    }
    proof.manifests[path] = std::move(*entry);
  }
  return proof;
}

// Object keys and digest sets are written in sorted order, so equal proofs give equal text. The
// size limit is the one validateModel applies before decoding, so text produced here is not
// refused there for its length.
std::optional<std::string> OriginalProof::json() const {
  nlohmann::json manifestObject = nlohmann::json::object();
  for (const auto& [path, entry] : manifests) {
    manifestObject[path] = {
        {"hash", entry.hash}, {"references", entry.references}, {"signature", entry.signature}};
  }
  const nlohmann::json document = {
      {"blobs", blobs}, {"manifests", std::move(manifestObject)}, {"root", root}};
  std::optional<std::string> text = compact(document);
  if (!text || text->size() > maxProofBytes) {
    return std::nullopt;
  }
  return text;
}

// Accepts a proof only when it describes the expected root, stays within the limits and records
// exactly the blobs its manifests refer to. The root comparison comes first because the manifest
// prefix and blob paths below are built from it.
bool OriginalProof::isBounded(std::string_view expectedRoot) const {
  if (root != expectedRoot || manifests.size() > maxManifestEntries || blobs.size() > maxBlobs) {
    return false;
  }
  // The closing slash keeps a sibling folder such as "manifests-old" from matching.
  const std::string prefix = root + "/manifests/";
  std::size_t digestCount = 0;
  std::set<std::string> referencedBlobs;
  for (const auto& [path, entry] : manifests) {
    if (!path.starts_with(prefix) || path.size() > maxPathBytes) {
      return false;
    }
    // The part below the manifests folder must split into components from which displayName can
    // form a name.
    std::vector<std::string> components;
    for (const std::string_view piece :
         corvane::Detail::literalComponents(std::string_view(path).substr(prefix.size()))) {
      components.emplace_back(piece);
    }
    if (!displayName(components) || entry.hash.size() != 64 ||
        entry.signature.size() > maxPathBytes || entry.references.size() > maxDigestsPerManifest ||
        !std::all_of(entry.references.begin(), entry.references.end(), isDigest)) {
      return false;
    }
    // Digests are summed per manifest, so one shared by two manifests counts twice here but once
    // in referencedBlobs.
    digestCount += entry.references.size();
    for (const std::string& digest : entry.references) {
      referencedBlobs.insert(blobPath(root, digest));
    }
  }
  if (digestCount > maxDigests) {
    return false;
  }
  // Equality works both ways: a blob that no manifest refers to fails, and so does a reference
  // without a recorded blob.
  std::set<std::string> recorded;
  for (const auto& [path, signature] : blobs) {
    if (signature.size() > maxPathBytes) {
      return false;
    }
    recorded.insert(path);
  }
  return recorded == referencedBlobs;
}

// Leaves out the excluded manifests and the digests that only they used. If A refers to d1 and d2,
// and B to d2 and d3, excluding B leaves lines for A, d1 and d2. The set gives a shared digest a
// single line.
std::string OriginalProof::hash(const std::set<std::string>& excluding) const {
  std::vector<std::string> lines;
  std::set<std::string> digests;
  for (const auto& [path, entry] : manifests) {
    if (excluding.contains(path)) {
      continue;
    }
    lines.push_back(manifestLine(path, entry.hash, entry.signature));
    digests.insert(entry.references.begin(), entry.references.end());
  }
  for (const std::string& digest : digests) {
    const std::string blob = blobPath(root, digest);
    const auto found = blobs.find(blob);
    lines.push_back(blobLine(blob, found == blobs.end() ? "?" : found->second));
  }
  return linesHash(lines);
}

// Judges exclusivity by the store as scanned, before any move. A blob shared by two models
// therefore belongs to neither, even after one of them has gone. An unknown manifest gives an
// empty list, while a known one gives at least its own path.
std::vector<std::string> OriginalProof::exclusivePaths(const std::string& manifestPath,
                                                       std::string_view storeRoot) const {
  const auto entry = manifests.find(manifestPath);
  if (entry == manifests.end()) {
    return {};
  }
  std::vector<std::string> paths = {manifestPath};
  for (const std::string& digest : entry->second.references) {
    const std::string blob = blobPath(storeRoot, digest);
    const auto recorded = blobs.find(blob);
    // The count includes the manifest itself, so 1 means no other model refers to the digest. The
    // link count matters as well: with a second hard link, the file also has a name elsewhere.
    const auto users = std::count_if(manifests.begin(), manifests.end(), [&](const auto& other) {
      return other.second.references.contains(digest);
    });
    if (recorded != blobs.end() && hasSingleLink(recorded->second) && users == 1) {
      paths.push_back(blob);
    }
  }
  return paths;
}

// Paths without a proof are omitted. If the text cannot be encoded, the empty object names no
// path, so validateModel finds the signed paths differ from the exclusive ones and refuses the
// model.
std::string proofJSON(const std::vector<std::string>& paths, const Graph& graph) {
  std::map<std::string, std::string> signatures;
  for (const std::string& path : paths) {
    if (const auto proof = graph.proofs.find(path); proof != graph.proofs.end()) {
      signatures[path] = proof->second.signature;
    }
  }
  return compact(nlohmann::json(signatures)).value_or("{}");
}

// The graph's counterpart of OriginalProof::exclusivePaths; for a complete store both must select
// the same files, or validateModel rejects the candidate. The manifest stays first and is always
// present, which candidateOf relies on when it counts shared blobs. A blob without a proof is
// still listed here, but candidateOf finds no resource for it.
std::vector<std::string> exclusivePaths(const Manifest& manifest, const Graph& graph) {
  std::vector<std::string> paths = {manifest.path};
  for (const std::string& digest : manifest.references) {
    const auto users = graph.references.find(digest);
    const std::string blob = blobPath(graph.root, digest);
    const auto proof = graph.proofs.find(blob);
    if (users != graph.references.end() && users->second.size() == 1 &&
        (proof == graph.proofs.end() || proof->second.links == 1)) {
      paths.push_back(blob);
    }
  }
  return paths;
}

}  // namespace corvane::AIOllamaInventory::Detail

// The bounded reading of the store: root proofs, the manifests walk, the blob phase and the final
// re-verification of everything relied on.
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#include <CleanupKit/AITools/Detail/AIOllamaGraph.hpp>
#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Sha256.hpp>

namespace corvane::AIOllamaInventory::Detail {
namespace {

// Fills the graph it is given; a problem lowers `complete` and adds an issue, and what was read so
// far stays. It keeps references to its arguments, which must outlive it. Call start() first,
// because the time budget counts from there.
class GraphReader {
 public:
  GraphReader(Graph& graph, const Budget& budget, const std::set<std::string>& excluding,
              const std::function<bool()>& isCancelled, const Clock& clock)
      : graph_(graph),
        budget_(budget),
        excluding_(excluding),
        isCancelled_(isCancelled),
        clock_(clock) {}

  void start() { startedAt_ = clock_.monotonicNow(); }

  void recordFolder(const std::string& path, const std::string& signature) {
    folders_[path] = signature;
  }

  // `parts` holds the names from the manifests folder down to this one, empty at the top. A folder
  // that fails ends its own branch, while the caller goes on with its siblings.
  void walk(const std::string& folder, const std::vector<std::string>& parts) {
    if (exhausted()) {
      markIncomplete();
      return;
    }
    const std::optional<std::string> proof = directoryProof(folder);
    if (!proof) {
      markIncomplete();
      return;
    }
    // The proof dates from before the listing, so a change during or after it shows in reverify().
    recordFolder(folder, *proof);
    std::optional<corvane::Detail::DirectoryStream> stream =
        corvane::Detail::DirectoryStream::adopt(
            UniqueFd(::open(folder.c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC)));
    if (!stream) {
      markIncomplete();
      return;
    }
    while (const dirent* entry = stream->next()) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == ".DS_Store" || name.starts_with("._")) {
        continue;
      }
      // Counted before the test, which asks for more than the limit: with maxTreeEntries 100 the
      // 100th entry is still visited and the 101st ends the walk.
      ++entries_;
      if (exhausted()) {
        markIncomplete();
        return;
      }
      visit(*stream, folder, parts, name);
    }
    // The loop ends on null both at the end of the folder and on a failed read; errno tells them
    // apart.
    if (errno != 0) {
      markIncomplete();
    }
  }

  void readBlobs() {
    for (const auto& entry : graph_.references) {
      if (exhausted()) {
        markIncomplete();
        return;
      }
      const std::string& digest = entry.first;
      const std::string path = blobPath(graph_.root, digest);
      struct stat status {};
      // An excluded blob may be missing, and only that: if it still exists or lstat fails for
      // another reason, it has to pass the proof like the others.
      if (excluding_.contains(path) && ::lstat(path.c_str(), &status) != 0 && errno == ENOENT) {
        continue;
      }
      std::optional<Proof> proof = fileProof(path);
      if (!proof) {
        markIncomplete();
        continue;
      }
      const auto declared = graph_.sizes.find(digest);
      // The file must be as long as its manifests declare. A blob that fails gets no proof, but
      // the loop goes on to the next one.
      if (declared == graph_.sizes.end() || declared->second != proof->logicalBytes) {
        markIncomplete();
        continue;
      }
      graph_.proofs[path] = std::move(*proof);
    }
  }

  // Takes each proof again and compares it with the recorded one, as long as the budget lasts. A
  // folder's signature includes its modification time, so a name added or removed since shows here
  // even though no recorded file changed.
  void reverify() {
    if (exhausted()) {
      markIncomplete();
    }
    for (const auto& [path, recorded] : folders_) {
      if (exhausted()) {
        markIncomplete();
        break;
      }
      // An absent proof compares unequal to any text, so a vanished folder is caught as well.
      if (directoryProof(path) != recorded) {
        markIncomplete();
      }
    }
    for (const auto& [path, proof] : graph_.proofs) {
      if (exhausted()) {
        markIncomplete();
        break;
      }
      const std::optional<Proof> fresh = fileProof(path);
      if (!fresh || fresh->signature != proof.signature) {
        markIncomplete();
      }
    }
  }

 private:
  // Being exactly at a limit is still allowed here. For manifests, visit() refuses the next one
  // instead: with maxManifests 10, the 11th is turned away there and the list never grows past 10.
  bool exhausted() const {
    const auto elapsed = std::chrono::duration<double>(clock_.monotonicNow() - startedAt_).count();
    return (isCancelled_ && isCancelled_()) || entries_ > budget_.maxTreeEntries ||
           manifestBytes_ > budget_.maxTotalManifestBytes ||
           static_cast<std::int64_t>(graph_.manifests.size()) > budget_.maxManifests ||
           referenceCount_ > budget_.maxReferences || elapsed > budget_.maxReadSeconds;
  }

  void markIncomplete() {
    graph_.complete = false;
    graph_.issues.emplace(incompleteIssue);
  }

  void markUnsafe() {
    graph_.complete = false;
    graph_.issues.emplace(pathUnsafeIssue);
  }

  void visit(const corvane::Detail::DirectoryStream& stream, const std::string& folder,
             const std::vector<std::string>& parts, const std::string& name) {
    struct stat status {};
    // The lookup goes through the open folder, so it concerns the entry just listed even if the
    // path has been replaced.
    if (::fstatat(stream.descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      markIncomplete();
      return;
    }
    const std::string child = Path::appendingComponent(folder, name);
    std::vector<std::string> childParts = parts;
    childParts.push_back(name);
    // Manifests lie exactly four names deep, as in "h/n/m/t". Folders are entered while `parts`
    // has 0 to 2 names, and a regular file is accepted only with 3; a link, a file higher up or a
    // folder at the fourth level is marked unsafe. This also bounds the recursion.
    if (S_ISDIR(status.st_mode) && parts.size() < 3) {
      walk(child, childParts);
      return;
    }
    if (!S_ISREG(status.st_mode) || parts.size() != 3) {
      markUnsafe();
      return;
    }
    if (static_cast<std::int64_t>(graph_.manifests.size()) >= budget_.maxManifests) {
      markIncomplete();
      return;
    }
    acceptManifest(child, childParts);
  }

  void acceptManifest(const std::string& path, const std::vector<std::string>& parts) {
    const std::optional<std::string> name = displayName(parts);
    std::optional<Proof> proof = fileProof(path);
    // A second hard link would let the file be reached under another name, so exactly one is
    // required.
    if (!name || !proof || proof->links != 1) {
      markIncomplete();
      return;
    }
    // With a total of 100 bytes, 80 already read and 50 allowed per manifest, this one may have
    // 20.
    const std::int64_t limit =
        std::min(budget_.maxTotalManifestBytes - manifestBytes_, budget_.maxManifestBytes);
    const std::optional<std::string> bytes = readManifest(path, proof->signature, limit);
    const std::optional<std::map<std::string, std::uint64_t>> sizes =
        bytes ? parseManifest(*bytes) : std::nullopt;
    if (!sizes) {
      markIncomplete();
      return;
    }
    // Counted only once the manifest is accepted. A blob shared by two manifests counts twice
    // towards maxReferences.
    manifestBytes_ += static_cast<std::int64_t>(bytes->size());
    referenceCount_ += static_cast<std::int64_t>(sizes->size());
    graph_.proofs[path] = std::move(*proof);
    Manifest manifest{path, *name, Sha256::hexDigest(*bytes), {}};
    for (const auto& [digest, size] : *sizes) {
      manifest.references.insert(digest);
      graph_.references[digest].insert(path);
      // Manifests that disagree about a blob's size make the graph incomplete. The later size is
      // kept, and readBlobs() checks against that one.
      const auto [known, inserted] = graph_.sizes.emplace(digest, size);
      if (!inserted && known->second != size) {
        markIncomplete();
      }
      known->second = size;
    }
    graph_.manifests.push_back(std::move(manifest));
  }

  Graph& graph_;
  const Budget& budget_;
  const std::set<std::string>& excluding_;
  const std::function<bool()>& isCancelled_;
  const Clock& clock_;
  Clock::Instant startedAt_{};
  std::int64_t entries_ = 0;
  std::int64_t manifestBytes_ = 0;
  std::int64_t referenceCount_ = 0;
  std::map<std::string, std::string> folders_;
};

}  // namespace

Graph readGraph(std::string_view home, const Budget& budget, const std::set<std::string>& excluding,
                const std::map<std::string, std::string>& excludedProofs,
                const std::function<bool()>& isCancelled, const Clock& clock) {
  Graph graph;
  // The home is resolved first because the folder proofs refuse a path with a link in it.
  graph.root =
      Path::appendingComponent(physical(home).value_or(std::string(home)), ".ollama/models");
  graph.excludedProofs = excludedProofs;
  struct stat status {};
  // A store that does not exist is no issue: the graph comes back incomplete but without a code.
  // Other lstat failures go on to the proofs below.
  if (::lstat(graph.root.c_str(), &status) != 0 && errno == ENOENT) {
    graph.complete = false;
    return graph;
  }
  graph.exists = true;
  const std::string manifests = graph.root + "/manifests";
  const std::string blobs = graph.root + "/blobs";
  const std::optional<std::string> rootProof = directoryProof(graph.root);
  const std::optional<std::string> manifestsProof = directoryProof(manifests);
  const std::optional<std::string> blobsProof = directoryProof(blobs);
  if (physical(graph.root) != graph.root || !rootProof || !manifestsProof || !blobsProof) {
    graph.complete = false;
    graph.issues.emplace(pathUnsafeIssue);
    return graph;
  }
  GraphReader reader(graph, budget, excluding, isCancelled, clock);
  reader.start();
  reader.recordFolder(graph.root, *rootProof);
  reader.recordFolder(manifests, *manifestsProof);
  reader.recordFolder(blobs, *blobsProof);
  // The order is fixed: the walk collects the references and sizes that readBlobs() needs, and
  // reverify() can only cover what both have recorded.
  reader.walk(manifests, {});
  reader.readBlobs();
  reader.reverify();
  return graph;
}

}  // namespace corvane::AIOllamaInventory::Detail

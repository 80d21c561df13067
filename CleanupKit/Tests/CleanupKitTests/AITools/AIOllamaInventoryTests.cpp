/*
 * Checks how an Ollama model store turns into cleanup candidates, and how a candidate is proven
 * again before its files go. The tests write manifests and blobs through a fixture store, scan it,
 * and compare candidates, issues and metadata. A candidate carries the hashes and proofs recorded
 * by its scan, so a scan comes before validation, which holds those records against the disk and
 * against the set of paths already moved. The proof itself is also tested alone, as JSON and as a
 * check that its entries belong to one store root.
 */
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/Detail/AIOllamaOriginalProof.hpp>
#include <CleanupTestSupport/OllamaStoreFixture.hpp>

namespace corvane {
namespace {

using AIOllamaInventory::Detail::OriginalProof;
using testing::digest;
using testing::OllamaStore;

// Keeps the order of the resources, so that comparing the whole list also pins which file comes
// first.
std::vector<std::string> resourcePaths(const AICleanupCandidate& candidate) {
  std::vector<std::string> paths;
  for (const AIResource& resource : candidate.resources) {
    paths.push_back(resource.path);
  }
  return paths;
}

// Moves `path` out of the store, as a cleanup run would.
void moveAway(const OllamaStore& store, const std::string& path) {
  const std::string trash = store.root.makeFolder("trash");
  // The hash of the full path names the moved file. Manifests of different models can both end in
  // "latest", and in this flat folder they would otherwise overwrite each other.
  std::filesystem::rename(path, trash + "/" + std::to_string(std::hash<std::string>{}(path)));
}

TEST(AIOllamaInventoryTests, WithoutAStoreOnlyTheModelsVariableIsReported) {
  OllamaStore store;
  std::filesystem::remove_all(store.home + "/.ollama");
  const AICleanupInventory unset = store.scan();
  EXPECT_TRUE(unset.candidates.empty());
  // A missing store is a normal state, not an issue.
  EXPECT_TRUE(unset.issues.empty());
  EXPECT_EQ(unset.scannedAt, store.now);

  // The folder exists but is not the standard root, so it is reported and yields no candidates.
  store.environment["OLLAMA_MODELS"] = store.root.makeFolder("elsewhere");
  const AICleanupInventory elsewhere = store.scan();
  EXPECT_TRUE(elsewhere.candidates.empty());
  EXPECT_EQ(elsewhere.issues, std::vector<std::string>{"modelRootUnverified"});
}

TEST(AIOllamaInventoryTests, EachManifestIsAReadyCandidateOfItsOwnFilesWithTheStoreProof) {
  OllamaStore store;
  // Written before alpha, so the order checked below must come from sorting and not from creation.
  const std::string zeta = store.model("zeta", "latest", {{digest(5), 10}});
  // The digests are given as 3, 1, 2 to show that the resources are sorted too.
  const std::string alpha =
      store.model("alpha", "7b", {{digest(3), 10}, {digest(1), 100}, {digest(2), 5000}});
  const AICleanupInventory inventory = store.scan();
  // This issue accompanies even a complete standard store, so a non-empty issue list does not mean
  // that the scan failed.
  EXPECT_EQ(inventory.issues, std::vector<std::string>{"modelStandardRootOnly"});
  ASSERT_EQ(inventory.candidates.size(), 2U);
  const AICleanupCandidate& first = inventory.candidates[0];
  EXPECT_EQ(first.contextPath, alpha) << "ascending manifest path order";
  EXPECT_EQ(inventory.candidates[1].contextPath, zeta);
  // The id is built from the manifest path, which keeps two tags of one model apart.
  EXPECT_EQ(first.id, "ollama:model:" + alpha);
  EXPECT_EQ(first.tool, AITool::ollama);
  EXPECT_EQ(first.kind, AIDataKind::model);
  EXPECT_EQ(first.title, "alpha:7b");
  EXPECT_EQ(first.state, AICandidateState::ready);
  EXPECT_EQ(first.reason, "modelExclusive");
  EXPECT_TRUE(first.lastActivity.has_value());
  EXPECT_EQ(resourcePaths(first),
            (std::vector<std::string>{alpha, store.blobPath(digest(1)), store.blobPath(digest(2)),
                                      store.blobPath(digest(3))}))
      << "the manifest first, then the blobs in digest order";
  // The key set is compared exactly, so a metadata key added or dropped by the scan must be
  // changed here as well.
  std::set<std::string> keys;
  for (const auto& entry : first.metadata) {
    keys.insert(entry.first);
  }
  EXPECT_EQ(keys, (std::set<std::string>{"modelName", "manifestSHA256", "graphSHA256", "storeScope",
                                         "activityEvidence", "originalGraphProof", "fullModelBytes",
                                         "sharedBlobCount", "resourceProofs"}));
  EXPECT_EQ(first.metadata.at("modelName"), "alpha:7b");
  EXPECT_EQ(first.metadata.at("storeScope"), "standard");
  EXPECT_EQ(first.metadata.at("activityEvidence"), "filesystemModification");
  EXPECT_EQ(first.metadata.at("sharedBlobCount"), "0");
  // The graph hash describes the whole store and not this model alone, so a separate read of the
  // same store gives the same value.
  EXPECT_EQ(first.metadata.at("graphSHA256"), store.read().hash());
  std::ifstream file(alpha, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(first.metadata.at("manifestSHA256"), Sha256::hexDigest(bytes));
  // No blob is shared here, so the full model size equals the size of the candidate's own files.
  EXPECT_EQ(std::stoull(first.metadata.at("fullModelBytes")), first.bytes());
  EXPECT_TRUE(first.canSelect());
}

TEST(AIOllamaInventoryTests, BlobsSharedByTagsOrLinkedTwiceStayOutButCountInTheModelSize) {
  OllamaStore store;
  const std::string latest = store.model("m", "latest", {{digest(1), 10}, {digest(2), 4096}});
  const std::string small = store.model("m", "small", {{digest(3), 10}, {digest(2), 4096}});
  const std::string other = store.model("other", "latest", {{digest(4), 10}, {digest(5), 8192}});
  // Digest 5 has one manifest, but a second hard link keeps its data alive, so moving the store's
  // name for it would not release the space.
  ASSERT_EQ(::link(store.blobPath(digest(5)).c_str(), (store.home + "/second-link").c_str()), 0);
  const AICleanupInventory inventory = store.scan();
  ASSERT_EQ(inventory.candidates.size(), 3U);
  // The names follow manifest path order: m/latest, m/small, other/latest. They refer to the
  // candidates inside the inventory, which must outlive them.
  const auto& [tagLatest, tagSmall, linked] =
      std::tie(inventory.candidates[0], inventory.candidates[1], inventory.candidates[2]);
  EXPECT_NE(tagLatest.id, tagSmall.id);
  EXPECT_EQ(resourcePaths(tagLatest),
            (std::vector<std::string>{latest, store.blobPath(digest(1))}));
  EXPECT_EQ(resourcePaths(tagSmall), (std::vector<std::string>{small, store.blobPath(digest(3))}));
  EXPECT_EQ(tagLatest.metadata.at("sharedBlobCount"), "1");
  EXPECT_EQ(tagSmall.metadata.at("sharedBlobCount"), "1");
  EXPECT_GT(std::stoull(tagLatest.metadata.at("fullModelBytes")), tagLatest.bytes())
      << "the shared blob counts in the model size";
  EXPECT_EQ(resourcePaths(linked), (std::vector<std::string>{other, store.blobPath(digest(4))}))
      << "a blob with a second link is not the model's alone";
  // The count covers blobs held back for a second link as well as those named by another manifest.
  EXPECT_EQ(linked.metadata.at("sharedBlobCount"), "1");
  EXPECT_TRUE(store.validate(tagLatest));
  EXPECT_TRUE(store.validate(linked));
}

TEST(AIOllamaInventoryTests, AnIncompleteStoreGivesUnknownCandidatesWithoutResources) {
  OllamaStore store;
  store.model("a", "latest", {{digest(1), 10}});
  store.model("b", "latest", {{digest(2), 10}});
  // The missing blob belongs to b alone, yet a becomes unknown too: completeness is judged for the
  // store as a whole.
  std::filesystem::remove(store.blobPath(digest(2)));
  const AICleanupInventory inventory = store.scan();
  EXPECT_EQ(inventory.issues,
            (std::vector<std::string>{"modelGraphIncomplete", "modelStandardRootOnly"}));
  ASSERT_EQ(inventory.candidates.size(), 2U);
  for (const AICleanupCandidate& candidate : inventory.candidates) {
    EXPECT_EQ(candidate.state, AICandidateState::unknown);
    EXPECT_EQ(candidate.reason, "modelGraphIncomplete");
    EXPECT_TRUE(candidate.resources.empty());
    EXPECT_FALSE(candidate.canSelect());
    // The hash and the proofs are filled in even here, so their presence does not mean that a
    // candidate may be selected.
    EXPECT_FALSE(candidate.metadata.at("graphSHA256").empty());
    EXPECT_NE(candidate.metadata.at("resourceProofs"), "{}");
  }
}

TEST(AIOllamaInventoryTests, TheModelsVariableNamingAnotherStoreIsReportedBesideTheStandardOne) {
  OllamaStore store;
  store.model("m", "latest", {{digest(1), 10}});
  // Naming the standard root itself adds no issue.
  store.environment["OLLAMA_MODELS"] = store.storeRoot();
  EXPECT_EQ(store.scan().issues, std::vector<std::string>{"modelStandardRootOnly"});
  // A path that does not exist is reported, but the standard store is still read.
  store.environment["OLLAMA_MODELS"] = "/no/such/store";
  EXPECT_EQ(store.scan().issues,
            (std::vector<std::string>{"modelRootUnverified", "modelStandardRootOnly"}));
}

TEST(AIOllamaInventoryTests, TheStoreProofIsCompactSortedBoundedAndHashesLikeTheGraph) {
  OllamaStore store;
  const std::string manifest = store.model("m", "latest", {{digest(1), 10}, {digest(2), 20}});
  store.model("n", "latest", {{digest(3), 10}, {digest(2), 20}});
  const AIOllamaInventory::Detail::Graph graph = store.read();
  const OriginalProof proof = OriginalProof::of(graph);
  const std::optional<std::string> json = proof.json();
  ASSERT_TRUE(json.has_value());
  // The keys are sorted (blobs, manifests, root) and no spaces or line breaks are written, so
  // equal proofs give equal text.
  EXPECT_TRUE(json->starts_with(R"({"blobs":{")")) << *json;
  EXPECT_LT(json->find(R"("manifests":)"), json->find(R"("root":)"));
  EXPECT_EQ(json->find(": "), std::string::npos);
  EXPECT_EQ(json->find('\n'), std::string::npos);
  EXPECT_EQ(OriginalProof::decode(*json), proof);
  // The proof must hash like the graph it was taken from, or the recorded graph hash could not be
  // checked against it.
  EXPECT_EQ(proof.hash({}), graph.hash());
  EXPECT_TRUE(proof.isBounded(graph.root));
  EXPECT_FALSE(proof.isBounded(graph.root + "x"));
  // Digest 2 is also named by n, which leaves the manifest and digest 1 as this model's own.
  EXPECT_EQ(proof.exclusivePaths(manifest, graph.root),
            (std::vector<std::string>{manifest, store.blobPath(digest(1))}));

  OriginalProof missingBlob = proof;
  // The manifests still name digest 2, so the proof now has a reference without a blob.
  missingBlob.blobs.erase(store.blobPath(digest(2)));
  EXPECT_FALSE(missingBlob.isBounded(graph.root));
  OriginalProof badDigest = proof;
  // A SHA-256 digest has 64 hex digits; this one has three, in upper case.
  badDigest.manifests.at(manifest).references.insert("sha256:ABC");
  EXPECT_FALSE(badDigest.isBounded(graph.root));
  OriginalProof foreignPath = proof;
  // The entry's content is valid and its path has the right shape, but it lies outside the root.
  foreignPath.manifests["/elsewhere/manifests/registry.ollama.ai/library/x/y"] =
      proof.manifests.at(manifest);
  EXPECT_FALSE(foreignPath.isBounded(graph.root));
  // Without a root the text does not decode at all.
  EXPECT_FALSE(OriginalProof::decode(R"({"blobs":{},"manifests":{}})").has_value());
}

// Two models that share digest 9, each with two blobs of its own, and the candidates scanned from
// them. GoogleTest builds a new fixture for each test, so a test may damage the store freely.
class AIOllamaValidateModelTests : public ::testing::Test {
 protected:
  void SetUp() override {
    own = store.model("m", "latest", {{digest(1), 10}, {digest(2), 20}, {digest(9), 30}});
    other = store.model("other", "latest", {{digest(3), 10}, {digest(4), 20}, {digest(9), 30}});
    const AICleanupInventory inventory = store.scan();
    // A fatal failure in SetUp skips the test body, so the indexing here and in the tests stays in
    // range.
    ASSERT_EQ(inventory.candidates.size(), 2U);
    candidate = inventory.candidates[0];
    otherCandidate = inventory.candidates[1];
    // The manifest and digests 1 and 2; the shared digest 9 is left out.
    ASSERT_EQ(candidate.resources.size(), 3U);
  }

  OllamaStore store;
  std::string own;
  std::string other;
  AICleanupCandidate candidate;
  AICleanupCandidate otherCandidate;
};

TEST_F(AIOllamaValidateModelTests, AnUnchangedModelPassesAlsoAfterItsOwnBlobsOrAWholeOtherModel) {
  EXPECT_TRUE(store.validate(candidate));
  std::set<std::string> moved;
  // This takes the other manifest and its two own blobs. Digest 9 stays, because it is not among
  // the candidate's resources.
  for (const std::string& path : resourcePaths(otherCandidate)) {
    moveAway(store, path);
    moved.insert(path);
  }
  EXPECT_TRUE(store.validate(candidate, moved)) << "a whole other model went first";
  // Goes from index 2 to 1 and stops before the manifest at 0, which also keeps the unsigned index
  // from wrapping.
  for (std::size_t index = candidate.resources.size() - 1; index >= 1; --index) {
    const std::string blob = candidate.resources[index].path;
    moveAway(store, blob);
    moved.insert(blob);
    EXPECT_TRUE(store.validate(candidate, moved)) << "own blob " << blob << " already moved";
  }
}

TEST_F(AIOllamaValidateModelTests, PartOfAnotherModelAndMovedPathsThatLingerAreRefused) {
  {
    // Index 0 is the manifest, so this is a blob that the remaining manifest still names.
    const std::string blob = otherCandidate.resources[1].path;
    moveAway(store, blob);
    EXPECT_FALSE(store.validate(candidate, {blob})) << "only part of another model";
  }
  EXPECT_FALSE(store.validate(candidate, {candidate.resources[1].path}))
      << "a moved path that still exists";
  EXPECT_FALSE(store.validate(candidate, {store.home + "/unrelated"}))
      << "a moved path that belongs to no model";
}

TEST_F(AIOllamaValidateModelTests, TheOwnManifestAmongTheMovedPathsIsRefused) {
  // Own blobs may be gone before the manifest, but not the reverse: without the manifest nothing
  // on disk ties the blobs to the model.
  moveAway(store, own);
  EXPECT_FALSE(store.validate(candidate, {own}));
}

TEST_F(AIOllamaValidateModelTests, TouchedFilesAndAlteredMetadataAreRefused) {
  struct Case {
    const char* name;
    std::function<void(AICleanupCandidate&)> alter;
  };
  // Sets the modification time to a fixed past second and leaves the access time alone. The
  // content does not change, so a refusal rests on file metadata.
  const auto touch = [](const std::string& path) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  // Each row spoils one field. "[]" is valid JSON of the wrong type, unlike the row where the key
  // is absent.
  const std::vector<Case> cases = {
      {"empty store proof", [](AICleanupCandidate& c) { c.metadata["originalGraphProof"] = ""; }},
      {"no resource proofs", [](AICleanupCandidate& c) { c.metadata.erase("resourceProofs"); }},
      {"resource proofs not a map",
       [](AICleanupCandidate& c) { c.metadata["resourceProofs"] = "[]"; }},
      {"other graph hash", [](AICleanupCandidate& c) { c.metadata["graphSHA256"] = "0"; }},
      {"no manifest hash", [](AICleanupCandidate& c) { c.metadata.erase("manifestSHA256"); }},
      {"other id", [](AICleanupCandidate& c) { c.id += "x"; }},
      {"other tool", [](AICleanupCandidate& c) { c.tool = AITool::lmstudio; }},
      {"a resource left out", [](AICleanupCandidate& c) { c.resources.pop_back(); }},
  };
  for (const Case& entry : cases) {
    // A fresh copy for each row, so the alterations do not add up.
    AICleanupCandidate altered = candidate;
    entry.alter(altered);
    EXPECT_FALSE(store.validate(altered)) << entry.name;
  }
  // Passing here shows that the refusals above came from the altered candidates and not from the
  // store.
  EXPECT_TRUE(store.validate(candidate));
  // Digest 9 is in neither candidate's resources, yet both depend on it through the store proof.
  touch(store.blobPath(digest(9)));
  EXPECT_FALSE(store.validate(candidate)) << "a touched shared blob";
  EXPECT_FALSE(store.validate(otherCandidate)) << "a touched shared blob";
}

TEST_F(AIOllamaValidateModelTests, ATouchedOwnBlobIsRefused) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  // Resource 2 is the blob of digest 2, after the manifest and digest 1.
  ASSERT_EQ(::utimensat(AT_FDCWD, candidate.resources[2].path.c_str(), times, 0), 0);
  EXPECT_FALSE(store.validate(candidate));
  EXPECT_FALSE(store.validate(otherCandidate)) << "the graph hash changed for every model";
}

}  // namespace
}  // namespace corvane

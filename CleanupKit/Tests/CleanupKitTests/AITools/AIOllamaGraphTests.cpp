/*
 * Exercises how an Ollama model store on disk is read into a Graph of manifests, referenced
 * digests, sizes, file proofs and issues, and how that graph is hashed. Most tests let OllamaStore
 * build a sound store, spoil one thing, read it, and check the complete flag together with the
 * issues. Misplaced entries and unsuitable store folders give modelPathUnsafe; exhausted budgets,
 * contradicting sizes and missing blobs give modelGraphIncomplete. The manifest parser, display
 * names, file signature and environment check are also called directly, without walking a store.
 */
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/Detail/AIOllamaGraph.hpp>
#include <CleanupTestSupport/OllamaStoreFixture.hpp>

namespace corvane {
namespace {

using namespace AIOllamaInventory::Detail;
using testing::digest;
using testing::Layer;
using testing::manifestDocument;
using testing::OllamaStore;

// Compared as a whole set in most tests, so a case must raise this issue and no other.
const std::set<std::string> unsafe = {"modelPathUnsafe"};
const std::set<std::string> incomplete = {"modelGraphIncomplete"};

std::vector<std::string> manifestPaths(const Graph& graph) {
  std::vector<std::string> paths;
  for (const Manifest& manifest : graph.manifests) {
    paths.push_back(manifest.path);
  }
  // Sorting keeps the comparison independent of the order in which the graph holds its manifests.
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(AIOllamaGraphTests, AMissingStoreIsNeitherThereNorAnIssue) {
  const testing::TemporaryDirectory root;
  const std::string home = root.makeFolder("home");
  const ManualClock clock;
  const Graph graph = readGraph(home, {}, {}, {}, {}, clock);
  EXPECT_FALSE(graph.exists);
  // A missing store is not complete although it has no issues, so an empty issue set alone does
  // not mean that a store was read.
  EXPECT_FALSE(graph.complete);
  EXPECT_TRUE(graph.issues.empty());
  EXPECT_TRUE(graph.manifests.empty());
  // The root is filled in even when nothing exists there.
  EXPECT_EQ(graph.root, home + "/.ollama/models");
}

TEST(AIOllamaGraphTests, ASoundStoreIsReadWithItsProofsReferencesAndSizes) {
  const OllamaStore store;
  // digest(1) is listed twice with the same size. References and sizes are keyed by digest, so
  // three entries become two and the size stays 10 instead of adding up to 20.
  const std::string manifest =
      store.model("m", "latest", {{digest(1), 10}, {digest(2), 300}, {digest(1), 10}});
  const Graph graph = store.read();
  EXPECT_TRUE(graph.exists);
  EXPECT_TRUE(graph.complete);
  EXPECT_TRUE(graph.issues.empty());
  ASSERT_EQ(graph.manifests.size(), 1U);
  EXPECT_EQ(graph.manifests[0].path, manifest);
  EXPECT_EQ(graph.manifests[0].name, "m:latest");
  EXPECT_EQ(graph.manifests[0].references, (std::set<std::string>{digest(1), digest(2)}));
  EXPECT_EQ(graph.sizes, (std::map<std::string, std::uint64_t>{{digest(1), 10}, {digest(2), 300}}));
  // The reverse direction of a manifest's references: from a digest to the paths of the manifests
  // that use it.
  EXPECT_EQ(graph.references.at(digest(2)), std::set<std::string>{manifest});
  ASSERT_TRUE(graph.proofs.contains(store.blobPath(digest(2))));
  const Proof& blob = graph.proofs.at(store.blobPath(digest(2)));
  EXPECT_EQ(blob.logicalBytes, 300U);
  EXPECT_EQ(blob.links, 1U);
  ASSERT_TRUE(blob.resource.has_value());
  EXPECT_EQ(blob.resource->path, store.blobPath(digest(2)));
  // Proofs are keyed by path and cover manifests as well as blobs.
  EXPECT_TRUE(graph.proofs.contains(manifest));
}

TEST(AIOllamaGraphTests, TheSignatureHoldsElevenFieldsWithTheFullDeviceAndLinkCount) {
  const OllamaStore store;
  const std::string file = store.blob(digest(1), 5);
  // A second hard link raises the link count to 2, a value that can be told apart from the usual 1
  // in the text below.
  ASSERT_EQ(::link(file.c_str(), (file + "-second").c_str()), 0);
  struct stat status {};
  ASSERT_EQ(::lstat(file.c_str(), &status), 0);
  const std::string text = signature(status);
  // Ten separators make eleven fields.
  EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 10);
  EXPECT_TRUE(text.starts_with(std::to_string(static_cast<std::uint64_t>(status.st_dev)) + ":" +
                               std::to_string(status.st_ino) + ":"));
  // The link count 2 stands directly before the size of 5 bytes.
  EXPECT_NE(text.find(":2:5:"), std::string::npos) << text;
}

TEST(AIOllamaGraphTests, AnUnsafeRootReadsNothing) {
  struct Case {
    const char* name;
    std::function<void(const OllamaStore&)> spoil;
    bool needsRoot = false;
  };
  // The link cases move the real folder and leave a link in its place, so the contents stay
  // reachable and the link alone is the reason for refusal. Mode 0757 keeps the group from writing
  // but lets others write, which is enough to refuse the folder.
  const std::vector<Case> cases = {
      {"linked models folder",
       [](const OllamaStore& store) {
         std::filesystem::rename(store.storeRoot(), store.home + "/.ollama/real");
         store.root.makeLink("home/.ollama/models", store.home + "/.ollama/real");
       }},
      {"linked manifests folder",
       [](const OllamaStore& store) {
         std::filesystem::rename(store.storeRoot() + "/manifests", store.home + "/elsewhere");
         store.root.makeLink("home/.ollama/models/manifests", store.home + "/elsewhere");
       }},
      {"world-writable blobs folder",
       [](const OllamaStore& store) { ::chmod((store.storeRoot() + "/blobs").c_str(), 0777); }},
      {"world-writable models folder",
       [](const OllamaStore& store) { ::chmod(store.storeRoot().c_str(), 0757); }},
      {"blobs is a file",
       [](const OllamaStore& store) {
         std::filesystem::remove_all(store.storeRoot() + "/blobs");
         store.root.writeFile("home/.ollama/models/blobs", "x");
       }},
      {"foreign manifests folder",
       [](const OllamaStore& store) {
         // Giving a folder to another user takes root privileges, hence the needsRoot mark on this
         // case.
         EXPECT_EQ(::chown((store.storeRoot() + "/manifests").c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const Case& entry : cases) {
    if (entry.needsRoot && ::geteuid() != 0) {
      continue;
    }
    const OllamaStore store;
    // A sound model is in place before the store is spoiled, so an empty manifest list means that
    // reading was withheld and not that there was nothing to read.
    store.model("m", "latest", {{digest(1), 3}});
    entry.spoil(store);
    const Graph graph = store.read();
    // Unlike a missing store, a refused one still counts as existing.
    EXPECT_TRUE(graph.exists) << entry.name;
    EXPECT_FALSE(graph.complete) << entry.name;
    EXPECT_EQ(graph.issues, unsafe) << entry.name;
    EXPECT_TRUE(graph.manifests.empty()) << entry.name;
  }
}

TEST(AIOllamaGraphTests, AHomeBehindALinkIsResolvedFirst) {
  const OllamaStore store;
  store.model("m", "latest", {{digest(1), 3}});
  const std::string linked = store.root.makeLink("linked-home", store.home);
  const ManualClock clock;
  const Graph graph = readGraph(linked, {}, {}, {}, {}, clock);
  EXPECT_TRUE(graph.complete);
  // The root is reported at its resolved location and not below the link. Links above the store
  // are followed, while a linked models or manifests folder is refused.
  EXPECT_EQ(graph.root, store.storeRoot());
  EXPECT_EQ(graph.manifests.size(), 1U);
}

TEST(AIOllamaGraphTests, FinderLitterIsIgnoredAndMisplacedEntriesAreUnsafeWhileTheRestIsRead) {
  const OllamaStore store;
  const std::string kept = store.model("m", "latest", {{digest(1), 3}});
  // The ignored names are placed at the host, namespace and tag levels, because the walk meets
  // entries at each of them.
  store.manifestAt(".DS_Store", "x");
  store.manifestAt("registry.ollama.ai/._registry", "x");
  store.manifestAt("registry.ollama.ai/library/m/._latest", "x");
  {
    const Graph graph = store.read();
    EXPECT_TRUE(graph.complete);
    EXPECT_TRUE(graph.issues.empty());
  }
  struct Case {
    const char* name;
    std::function<void(const OllamaStore&)> misplace;
  };
  // Manifests lie at host/namespace/model/tag. Each case puts an entry of the wrong kind at one of
  // these levels.
  const std::vector<Case> cases = {
      {"tag one level too high",
       [](const OllamaStore& store) {
         // The document itself is well formed, so its place is what makes it unsafe: a file stands
         // where a model folder belongs.
         store.manifestAt("registry.ollama.ai/library/early", manifestDocument({digest(1), 3}, {}));
       }},
      {"folder at the tag level",
       [](const OllamaStore& store) {
         store.root.makeFolder("home/.ollama/models/manifests/registry.ollama.ai/library/m/dir");
       }},
      {"link to a tag",
       [](const OllamaStore& store) {
         store.root.makeLink("home/.ollama/models/manifests/registry.ollama.ai/library/m/alias",
                             store.manifestPath("m", "latest"));
       }},
      {"link to a model folder",
       [](const OllamaStore& store) {
         store.root.makeLink("home/.ollama/models/manifests/registry.ollama.ai/library/n",
                             store.storeRoot() + "/manifests/registry.ollama.ai/library/m");
       }},
      {"file at the host level", [](const OllamaStore& store) { store.manifestAt("stray", "x"); }},
  };
  for (const Case& entry : cases) {
    const OllamaStore spoiled;
    spoiled.model("m", "latest", {{digest(1), 3}});
    entry.misplace(spoiled);
    const Graph graph = spoiled.read();
    EXPECT_FALSE(graph.complete) << entry.name;
    EXPECT_EQ(graph.issues, unsafe) << entry.name;
    // A misplaced entry spoils the complete flag but not its neighbours: the sound manifest is
    // still read. An unsafe store folder, by contrast, yields no manifests.
    EXPECT_EQ(manifestPaths(graph), std::vector<std::string>{spoiled.manifestPath("m", "latest")})
        << entry.name;
  }
  static_cast<void>(kept);
}

TEST(AIOllamaGraphTests, AManifestWithASecondLinkOrOpenToOthersLeavesTheGraphIncomplete) {
  struct Case {
    const char* name;
    std::function<void(const OllamaStore&, const std::string&)> spoil;
    bool needsRoot = false;
  };
  const std::vector<Case> cases = {
      {"second link",
       [](const OllamaStore& store, const std::string& manifest) {
         // The second link lies outside the store, so the walk does not meet it and the manifest's
         // own link count has to reveal it.
         EXPECT_EQ(::link(manifest.c_str(), (store.home + "/copy").c_str()), 0);
       }},
      {"world-writable",
       [](const OllamaStore&, const std::string& manifest) { ::chmod(manifest.c_str(), 0666); }},
      {"foreign",
       [](const OllamaStore&, const std::string& manifest) {
         EXPECT_EQ(::chown(manifest.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const Case& entry : cases) {
    if (entry.needsRoot && ::geteuid() != 0) {
      continue;
    }
    const OllamaStore store;
    const std::string manifest = store.model("m", "latest", {{digest(1), 3}});
    entry.spoil(store, manifest);
    const Graph graph = store.read();
    EXPECT_FALSE(graph.complete) << entry.name;
    // Checks for membership and not for equality, so a further issue next to this one is accepted
    // here.
    EXPECT_TRUE(graph.issues.contains("modelGraphIncomplete")) << entry.name;
    EXPECT_TRUE(graph.manifests.empty()) << entry.name;
  }
}

// Pads a manifest document with trailing spaces to exactly `size` bytes.
std::string padded(std::string document, std::size_t size) {
  // The document must be shorter than size, or resize would cut it. JSON allows trailing spaces,
  // so the padding changes the length and not the meaning.
  document.resize(size, ' ');
  return document;
}

TEST(AIOllamaGraphTests, AManifestOfOneMebibyteIsReadAndOneByteMoreIsNot) {
  // 1,048,576 is 1024 times 1024, the last accepted length.
  for (const auto& [size, accepted] :
       std::vector<std::pair<std::size_t, bool>>{{1'048'576, true}, {1'048'577, false}}) {
    const OllamaStore store;
    // The referenced blob exists with the declared 3 bytes, so the length of the document is the
    // one thing that differs between the two rounds.
    store.blob(digest(1), 3);
    store.manifestAt("registry.ollama.ai/library/m/latest",
                     padded(manifestDocument({digest(1), 3}, {}), size));
    const Graph graph = store.read();
    EXPECT_EQ(graph.complete, accepted) << size;
    EXPECT_EQ(graph.manifests.size(), accepted ? 1U : 0U) << size;
  }
}

TEST(AIOllamaGraphTests, FiveHundredTwelveLayersAreAcceptedAndOneMoreIsNot) {
  for (const auto& [count, accepted] :
       std::vector<std::pair<std::size_t, bool>>{{512, true}, {513, false}}) {
    // The limit counts listed layers and not distinct digests: 513 copies of one layer are refused
    // although they name a single blob. The config is not counted, so 512 layers beside it pass,
    // and the result holds two digests, the config's and the layers'.
    const std::vector<Layer> layers(count, Layer{digest(2), 4});
    const auto parsed = parseManifest(manifestDocument({digest(1), 3}, layers));
    EXPECT_EQ(parsed.has_value(), accepted) << count;
    if (parsed) {
      EXPECT_EQ(parsed->size(), 2U) << "a repeated digest with its size counts once";
    }
  }
}

TEST(AIOllamaGraphTests, OnlyWellFormedDigestsAndConsistentSizesMakeAManifest) {
  const std::string good = digest(1);
  std::string upper = good;
  // Index 10 lies behind the seven characters of "sha256:", so the change hits a hexadecimal digit
  // and not the prefix.
  upper[10] = 'A';
  struct Case {
    const char* name;
    std::string document;
    bool valid;
  };
  // Cutting at 70 keeps the seven prefix characters and 63 digits, one short of the full 64. A
  // digest may appear as config and as layer as long as both state the same size. The raw
  // documents below are written out by hand because they break fields that manifestDocument takes
  // no argument for.
  const std::vector<Case> cases = {
      {"well formed", manifestDocument({good, 1}, {{digest(2), 2}}), true},
      {"upper-case digits", manifestDocument({good, 1}, {{upper, 2}}), false},
      {"63 digits", manifestDocument({good, 1}, {{good.substr(0, 70), 2}}), false},
      {"no prefix", manifestDocument({good, 1}, {{good.substr(7), 2}}), false},
      {"other algorithm", manifestDocument({"sha512:" + good.substr(7), 1}, {}), false},
      {"config again as a layer, same size", manifestDocument({good, 1}, {{good, 1}}), true},
      {"config again as a layer, other size", manifestDocument({good, 1}, {{good, 2}}), false},
      {"schema 1",
       R"({"schemaVersion":1,"mediaType":"application/vnd.docker.distribution.manifest.v2+json","config":{"mediaType":"a","digest":")" +
           good + R"(","size":1},"layers":[]})",
       false},
      {"other media type",
       R"({"schemaVersion":2,"mediaType":"application/json","config":{"mediaType":"a","digest":")" +
           good + R"(","size":1},"layers":[]})",
       false},
      {"empty descriptor media type",
       R"({"schemaVersion":2,"mediaType":"application/vnd.docker.distribution.manifest.v2+json","config":{"mediaType":"","digest":")" +
           good + R"(","size":1},"layers":[]})",
       false},
      {"negative size",
       R"({"schemaVersion":2,"mediaType":"application/vnd.docker.distribution.manifest.v2+json","config":{"mediaType":"a","digest":")" +
           good + R"(","size":-1},"layers":[]})",
       false},
      {"no layers key",
       R"({"schemaVersion":2,"mediaType":"application/vnd.docker.distribution.manifest.v2+json","config":{"mediaType":"a","digest":")" +
           good + R"(","size":1}})",
       false},
      {"not JSON", "{", false},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(parseManifest(entry.document).has_value(), entry.valid) << entry.name;
  }
}

TEST(AIOllamaGraphTests, TwoManifestsDeclaringTwoSizesForOneDigestLeaveTheGraphIncomplete) {
  const OllamaStore store;
  store.model("a", "latest", {{digest(1), 3}});
  // This blob matches its declared size, so the conflict over digest(1), 3 bytes in one manifest
  // and 4 in the other, is what remains to be reported.
  store.blob(digest(2), 5);
  store.manifestAt("registry.ollama.ai/library/b/latest",
                   manifestDocument({digest(2), 5}, {{digest(1), 4}}));
  const Graph graph = store.read();
  EXPECT_FALSE(graph.complete);
  EXPECT_EQ(graph.issues, incomplete);
  // The conflict marks the graph but removes neither manifest.
  EXPECT_EQ(graph.manifests.size(), 2U);
}

TEST(AIOllamaGraphTests, AMissingOrResizedBlobLeavesTheGraphIncompleteUnlessItWasMovedAway) {
  {
    const OllamaStore store;
    store.model("m", "latest", {{digest(1), 3}, {digest(2), 4}});
    std::filesystem::remove(store.blobPath(digest(2)));
    const Graph graph = store.read();
    EXPECT_FALSE(graph.complete);
    EXPECT_EQ(graph.issues, incomplete);
    // The second argument lists blobs known to have been moved away. Their absence is then no
    // issue, and they get no proof, while the other blob is proved as before.
    const Graph excluded = store.read({}, {store.blobPath(digest(2))});
    EXPECT_TRUE(excluded.complete);
    EXPECT_TRUE(excluded.issues.empty());
    EXPECT_FALSE(excluded.proofs.contains(store.blobPath(digest(2))));
    EXPECT_TRUE(excluded.proofs.contains(store.blobPath(digest(1))));
  }
  {
    const OllamaStore store;
    store.model("m", "latest", {{digest(1), 3}});
    // The manifest still declares 3 bytes for this digest, so the blob on disk no longer matches
    // it.
    store.blob(digest(1), 4);
    // Exclusion excuses absence and nothing else: a listed blob that exists must still have the
    // declared size.
    const Graph graph = store.read({}, {store.blobPath(digest(1))});
    EXPECT_FALSE(graph.complete) << "an excluded blob that is still there is proved as usual";
    EXPECT_EQ(graph.issues, incomplete);
  }
}

TEST(AIOllamaGraphTests, TheEntryBudgetHandlesTheLastCountedEntryAndStopsAtTheNext) {
  // Host, namespace, model folder and tag are four entries; the rest are empty model folders.
  const OllamaStore store;
  store.model("m", "latest", {{digest(1), 3}});
  // If these two files were counted, the first read below would already be over the budget.
  store.manifestAt(".DS_Store", "not counted");
  store.manifestAt("registry.ollama.ai/._x", "not counted");
  const std::string library = store.storeRoot() + "/manifests/registry.ollama.ai/library/";
  // 23,996 empty folders and the four entries of the model make exactly 24,000. An empty model
  // folder uses up budget but is not an issue.
  for (int index = 0; index < 24'000 - 4; ++index) {
    ASSERT_EQ(::mkdir((library + "e" + std::to_string(index)).c_str(), 0755), 0);
  }
  const Graph last = store.read();
  EXPECT_TRUE(last.complete) << "entry 24,000 is still handled";
  EXPECT_TRUE(last.issues.empty());

  ASSERT_EQ(::mkdir((library + "one-more").c_str(), 0755), 0);
  const Graph over = store.read();
  EXPECT_FALSE(over.complete) << "entry 24,001 stops the walk";
  EXPECT_EQ(over.issues, incomplete);
}

TEST(AIOllamaGraphTests, TheManifestBudgetCancellationAndTimeEachStopTheReading) {
  const OllamaStore store;
  // Both models share one blob, so the two manifests are what the budget of one has to separate.
  store.model("a", "latest", {{digest(1), 3}});
  store.model("b", "latest", {{digest(1), 3}});
  AIOllamaInventory::Budget oneManifest;
  oneManifest.maxManifests = 1;
  const Graph limited = store.read(oneManifest);
  // The manifest read within the budget is kept; the issue tells that another one was left out.
  EXPECT_EQ(limited.manifests.size(), 1U);
  EXPECT_EQ(limited.issues, incomplete);

  int polls = 0;
  // The first three polls let the reading go on and the fourth cancels it, so it stops on the way
  // and not before it starts. Cancellation has no issue of its own here and counts as incomplete.
  const Graph cancelled = store.read({}, {}, [&] { return ++polls > 3; });
  EXPECT_FALSE(cancelled.complete);
  EXPECT_EQ(cancelled.issues, incomplete);

  // The callback never cancels. It moves the store's clock by six seconds at each poll, so the
  // time budget runs out while the reading is under way.
  const Graph late = store.read({}, {}, [&] {
    store.clock->advance(std::chrono::seconds(6));
    return false;
  });
  EXPECT_FALSE(late.complete);
  EXPECT_EQ(late.issues, incomplete);
  EXPECT_TRUE(late.manifests.empty());
}

TEST(AIOllamaGraphTests, DisplayNamesFollowTheRegistryAndNamespace) {
  // One character on either side of the longest host name that is still accepted.
  const std::string host351(351, 'h');
  const std::string host350(350, 'h');
  struct Case {
    std::vector<std::string> components;
    std::optional<std::string> name;
  };
  // The registry host and the "library" namespace are left out whatever their case, while model
  // and tag keep theirs: "Library", "Llama3", "8B" gives "Llama3:8B". Another namespace is kept,
  // and under another host "library" is kept too. A colon is allowed in the host, for a port, but
  // not in a tag. A name needs exactly four components, and one bad component rejects it as a
  // whole.
  const std::vector<Case> cases = {
      {{"registry.ollama.ai", "library", "llama3", "latest"}, "llama3:latest"},
      {{"Registry.Ollama.AI", "Library", "Llama3", "8B"}, "Llama3:8B"},
      {{"registry.ollama.ai", "user", "m", "q4"}, "user/m:q4"},
      {{"hf.co:443", "org", "m", "t"}, "hf.co:443/org/m:t"},
      {{host350, "library", "m", "t"}, host350 + "/library/m:t"},
      {{host351, "library", "m", "t"}, std::nullopt},
      {{"registry.ollama.ai", "lib.rary", "m", "t"}, std::nullopt},
      {{"registry.ollama.ai", "library", "m", "t:1"}, std::nullopt},
      {{"registry.ollama.ai", "library", "-m", "t"}, std::nullopt},
      {{"registry.ollama.ai", "library", "m", std::string(81, 't')}, std::nullopt},
      {{"registry.ollama.ai", "library", "m", ""}, std::nullopt},
      {{"registry.ollama.ai", "library", "m"}, std::nullopt},
      {{"registry.ollama.ai", "library", "m", "t", "x"}, std::nullopt},
      {{"registry.ollama.ai", "library", "mödel", "t"}, std::nullopt},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(displayName(entry.components), entry.name)
        << ::testing::PrintToString(entry.components);
  }
}

TEST(AIOllamaGraphTests, TheModelsVariableCountsOnlyWhenItNamesAnotherStore) {
  const OllamaStore store;
  const std::string linked = store.root.makeLink("alias", store.storeRoot());
  struct Case {
    std::optional<std::string> value;
    bool elsewhere;
  };
  // The value is judged by the folder it leads to and not by its text, so a link to the store or a
  // trailing slash still means the same store. An empty value counts as unset. A different path
  // counts as elsewhere whether or not it exists.
  const std::vector<Case> cases = {
      {std::nullopt, false},
      {"", false},
      {store.storeRoot(), false},
      {linked, false},
      {store.storeRoot() + "/", false},
      {store.root / "other", true},
      {store.home, true},
      {"/no/such/store", true},
  };
  // The rows hold nothing but path strings, so it is early enough to create the folder here,
  // before the loop looks at it.
  std::filesystem::create_directory(store.root / "other");
  for (const Case& entry : cases) {
    const AIOllamaInventory::EnvironmentLookup environment =
        [&](std::string_view name) -> std::optional<std::string> {
      // The lookup answers with the row's value for whatever name it gets, so this check ensures
      // that the right variable was asked for.
      EXPECT_EQ(name, "OLLAMA_MODELS");
      return entry.value;
    };
    EXPECT_EQ(configuredElsewhere(store.storeRoot(), environment), entry.elsewhere)
        << entry.value.value_or("(unset)");
  }
}

TEST(AIOllamaGraphTests, TheGraphHashFollowsManifestBytesSignaturesAndDigests) {
  const OllamaStore store;
  const std::string manifest = store.model("m", "latest", {{digest(1), 3}, {digest(2), 4}});
  const std::string first = store.read().hash();
  EXPECT_EQ(store.read().hash(), first) << "the same store hashes the same";
  EXPECT_EQ(first.size(), 64U);

  // UTIME_OMIT leaves the access time alone, and the second entry sets the modification time. The
  // blob's bytes and size stay the same, so the hash can change only through the file's signature.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, store.blobPath(digest(2)).c_str(), times, 0), 0);
  const std::string touched = store.read().hash();
  EXPECT_NE(touched, first) << "a blob's signature";

  // digest(3) takes the place of digest(2) with the same size of 4. From here on, each hash is
  // compared with the one just before it, so that each step has to change the hash by itself.
  store.model("m", "latest", {{digest(1), 3}, {digest(3), 4}});
  const std::string otherDigest = store.read().hash();
  EXPECT_NE(otherDigest, touched) << "a referenced digest";

  // The added space leaves digests and sizes as they were, so a hash over the parsed content alone
  // would not notice it.
  store.manifestAt("registry.ollama.ai/library/m/latest",
                   manifestDocument({digest(1), 3}, {{digest(3), 4}}) + " ");
  EXPECT_NE(store.read().hash(), otherDigest) << "a manifest byte";
  static_cast<void>(manifest);
}

}  // namespace
}  // namespace corvane

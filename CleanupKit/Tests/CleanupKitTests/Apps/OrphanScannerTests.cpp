/*
 * Checks the search for data left behind by removed applications. Ownership verdicts on containers
 * come first: the Library pass looks for entries whose names match a container verified as an
 * orphan, and the container pass lists those containers themselves. A full scan joins both with
 * the data of removed command-line tools, orders the result by size and lists each location once.
 * Installed applications and present tools withhold entries from the result. The rules are first
 * tested alone on strings and hand-made records, then on a temporary home.
 */
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/ContainerOwnershipScanner.hpp>
#include <CleanupKit/Apps/Detail/OrphanRules.hpp>
#include <CleanupKit/Apps/OrphanScanner.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <CleanupTestSupport/CliToolTestSupport.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

using Confidence = ContainerOwnershipConfidence;
using testing::AppFixture;
using testing::TemporaryDirectory;

// Twice the 65,536 bytes from which both passes list an item, so files of this size are not
// dropped for being small.
constexpr std::uint64_t large = 131'072;

// Makes a verdict by hand with the parts the rules look at; the other details stay empty.
ContainerOwnership record(std::string path, std::optional<std::string> bundleID,
                          Confidence confidence, std::vector<std::string> evidence = {}) {
  return ContainerOwnership(std::move(path), std::move(bundleID), std::nullopt, std::nullopt,
                            std::nullopt, confidence, std::move(evidence), {}, {}, {}, false);
}

std::vector<std::string> namesOf(const std::vector<CleanableItem>& items) {
  std::vector<std::string> names;
  for (const CleanableItem& item : items) {
    names.push_back(item.name);
  }
  return names;
}

// The prefixes com, org and net are recognized in lower case only, so Com. and io. names stay
// whole. A known suffix goes first, also by exact case: .savedState disappears, but SAVEDSTATE is
// taken for the last part.
TEST(OrphanRulesTests, FriendlyNamesKeepTheLastPartOfAnIdentifier) {
  for (const auto& [name, expected] : std::vector<std::pair<std::string, std::string>>{
           {"com.example.Editor.plist", "Editor"},
           {"com.example.Editor.savedState", "Editor"},
           {"org.example.tool..", "tool"},
           {"net.example", "example"},
           {"Editor.plist", "Editor"},
           {"com.example.Editor.SAVEDSTATE", "SAVEDSTATE"},
           {"Com.example.Editor", "Com.example.Editor"},
           {"io.example.Tool", "io.example.Tool"},
           {"Some Folder", "Some Folder"},
       }) {
    EXPECT_EQ(OrphanScanner::Detail::friendlyName(name), expected) << name;
  }
}

// A token may match in the name or in the path, in any case: "renamed" is claimed through
// codex-data. The tokens gh and cli are shorter than four characters and claim nothing, since they
// would turn up in unrelated names.
TEST(OrphanRulesTests, PresentToolsClaimEntriesByTokensOfFourCharactersOrMore) {
  const std::set<std::string> tokens = {"codex", "gh", "cli", "claude-code"};
  for (const auto& [name, path, expected] : std::vector<std::tuple<std::string, std::string, bool>>{
           {"com.openai.Codex", "/h/Library/Caches/com.openai.Codex", true},
           {"Claude-Code-Cache", "/h/Library/Caches/x", true},
           {"renamed", "/h/Library/Caches/codex-data", true},
           {"com.github.gh", "/h/Library/Caches/com.github.gh", false},
           {"com.example.cli", "/h/Library/Caches/com.example.cli", false},
       }) {
    EXPECT_EQ(OrphanScanner::Detail::isOwnedByActiveCLI(name, path, tokens), expected) << name;
  }
  EXPECT_FALSE(OrphanScanner::Detail::isOwnedByActiveCLI("codex", "/h/codex", {}));
}

// Covers the records that must not own anything: an ambiguous one, one without an identifier, one
// without a dot, a Docker one, and one whose application is installed. Of two verified records for
// one identifier the first wins.
TEST(OrphanRulesTests, LibraryEntriesAreOwnedByTheFirstVerifiedOrphanOfTheirIdentifier) {
  const std::vector<ContainerOwnership> records = {
      record("/c/ambiguous", "com.example.editor", Confidence::ambiguous, {"ambiguous"}),
      record("/c/first", "com.example.editor", Confidence::verifiedOrphan, {"first"}),
      record("/c/second", "com.example.editor", Confidence::verifiedOrphan, {"second"}),
      record("/c/unnamed", std::nullopt, Confidence::verifiedOrphan),
      record("/c/short", "editor", Confidence::verifiedOrphan),
      record("/c/docker", "com.docker.cli", Confidence::verifiedOrphan),
      record("/c/living", "com.example.living", Confidence::verifiedOrphan),
  };
  // The installed identifier is spelled Living and the record living, so the check for installed
  // applications has to ignore case.
  const std::vector<InstalledApp> installed = {InstalledApp(
      "Living", "com.example.Living", "/Applications/Living.app", "1.0", 0, 0, false, true)};
  // The suffix .plist is taken off before .savedState, each once. So editor.savedState.plist comes
  // down to the identifier, while editor.plist.savedState keeps its .plist and matches nothing.
  for (const auto& [name, expected] : std::vector<std::pair<std::string, std::string>>{
           {"com.example.Editor", "/c/first"},
           {"com.example.Editor.plist", "/c/first"},
           {"COM.EXAMPLE.EDITOR.PLIST", "/c/first"},
           {"com.example.editor.savedState", "/c/first"},
           {"com.example.editor.savedState.plist", "/c/first"},
           {"com.example.editor.plist.savedState", ""},
           {"com.example.editor.cache", ""},
           {"editor", ""},
           {"com.docker.cli", ""},
           {"com.example.living", ""},
       }) {
    const std::optional<ContainerOwnership> owner =
        OrphanScanner::libraryOrphanOwner(name, "/h/Library/Caches/" + name, installed, records);
    EXPECT_EQ(owner ? owner->path : "", expected) << name;
  }
}

// A container in the home's Containers folder whose metadata names `owner` installed at
// `recordedApp`, holding `large` bytes.
std::string makeContainer(const AppFixture& fixture, const std::string& name,
                          const std::string& owner, const std::string& recordedApp) {
  const std::string path = fixture.homePath("Library/Containers/" + name);
  fixture.writeContainerMetadata(path, AppFixture::containerMetadata(owner, recordedApp));
  // The payload lies below Data, beside the metadata, so the container as a whole is a little
  // larger than this.
  AppFixture::allocatedFile(path + "/Data/payload", large);
  return path;
}

// A home with one container per verdict, and Library entries named after each owner.
class OrphanScannerTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  AppFixture fixture{root};
  // What the scans are told is installed; changing it changes the verdicts too, because verdicts()
  // passes it on.
  std::vector<InstalledApp> installed;
  // Path of the one container in this home that counts as a verified orphan.
  std::string orphanContainer;

  void SetUp() override {
    const std::string living =
        fixture.makeApp(fixture.applications(), "Living.app", "com.example.Living");
    installed = {InstalledApp("Living", "com.example.Living", living, "1.0", 0, 0, false, true)};
    // Editor.app is never created, so the recorded program path leads nowhere and the container
    // becomes a verified orphan.
    orphanContainer = container("0D6C1A8E-1111-4000-8000-000000000001", "com.example.Editor",
                                fixture.applications() + "/Editor.app/Contents/MacOS/Editor");
    container("0D6C1A8E-1111-4000-8000-000000000002", "com.example.Living",
              living + "/Contents/MacOS/Living");
    // This container gets no metadata. Its folder name alone is not proof of an owner, so it must
    // not be listed.
    AppFixture::allocatedFile(fixture.homePath("Library/Containers/com.example.Unknown/f"), large);
  }

  std::string container(const std::string& name, const std::string& owner,
                        const std::string& recordedApp) const {
    return makeContainer(fixture, name, owner, recordedApp);
  }

  // Scans the disk on every call, so it has to follow the creation of the containers.
  [[nodiscard]] std::vector<ContainerOwnership> verdicts() const {
    return ContainerOwnershipScanner::scan(fixture.home(), installed, {}, fixture.context);
  }
  // Returns the path of the file written, which is the Library entry itself only if the file lies
  // directly in the category folder. For Caches/x/cache.db the entry is the folder x.
  std::string entry(std::string_view relative, std::uint64_t bytes = large) const {
    const std::string path = fixture.homePath("Library/" + std::string(relative));
    AppFixture::allocatedFile(path, static_cast<off_t>(bytes));
    return path;
  }
};

// Follows the entries through three stages: some names are passed over unreported, others are
// reported but not listed, and only the rest become items.
TEST_F(OrphanScannerTests, LibraryPassListsEntriesOfVerifiedOrphansThatNothingPresentClaims) {
  const std::string preferences = entry("Preferences/com.example.Editor.plist");
  entry("Saved Application State/com.example.Editor.savedState/data.data");
  entry("Caches/com.example.Living/cache.db");
  entry("Caches/com.example.Unknown/cache.db");
  // This hidden name and the two prefixed ones after it contain the orphan's identifier, yet none
  // of them appears in the progress list.
  entry("Caches/.com.example.Editor/hidden");
  entry("Caches/com.apple.com.example.Editor/x");
  entry("Caches/zir.oruziru.rod.com.example.Editor/x");
  entry("WebKit/com.example.Editor/small", 4'096);
  std::map<std::string, std::uint64_t> sizes;
  // Sizes set in the map replace the default for single paths. The map is captured by reference,
  // so the change near the end of the test takes effect in the second scan.
  const auto measure = [&](const std::string& path) {
    return sizes.contains(path) ? sizes[path] : large;
  };
  // One byte under the limit of 65,536: the entry is reported as progress but not listed.
  sizes[fixture.homePath("Library/WebKit/com.example.Editor")] = 65'535;

  std::vector<std::string> progress;
  const std::vector<ContainerOwnership> containers = verdicts();
  std::vector<CleanableItem> items = OrphanScanner::scanLibraryOrphans(
      installed, {}, containers, fixture.home(),
      [&](std::string_view name) { progress.emplace_back(name); }, measure);
  // Sorted so that the test does not depend on the order in which folders are read. Living and
  // Unknown are in the list too, because progress is reported before an entry is judged.
  std::sort(progress.begin(), progress.end());
  EXPECT_EQ(progress, (std::vector<std::string>{"com.example.Editor", "com.example.Editor.plist",
                                                "com.example.Editor.savedState",
                                                "com.example.Living", "com.example.Unknown"}));
  // By path, Preferences comes before Saved Application State, which fixes what items[0] and
  // items[1] are below.
  std::sort(items.begin(), items.end(),
            [](const CleanableItem& a, const CleanableItem& b) { return a.path < b.path; });
  ASSERT_EQ(namesOf(items), (std::vector<std::string>{"com.example.Editor.plist",
                                                      "com.example.Editor.savedState"}));
  const CleanableItem& item = items[0];
  EXPECT_EQ(item.path, preferences);
  EXPECT_EQ(item.bytes, large);
  EXPECT_EQ(item.appName, "Editor");
  EXPECT_EQ(item.displayTitle, "卸后残留 · Editor");
  EXPECT_EQ(items[1].displayTitle, "卸后残留 · Editor");
  const ContainerOwnership& owner = *std::find_if(
      containers.begin(), containers.end(),
      [&](const ContainerOwnership& verdict) { return verdict.path == orphanContainer; });
  ASSERT_EQ(owner.confidence, Confidence::verifiedOrphan);
  std::string evidence;
  // The expected text is put together from the verdict's own evidence, so the test checks the
  // joining without repeating the wording of the lines.
  for (const std::string& line : owner.evidence) {
    evidence += (evidence.empty() ? "" : "；") + line;
  }
  EXPECT_EQ(item.whatIsIt, "目录标识与原应用归属记录一致。" + evidence);
  EXPECT_EQ(item.ifCleaned,
            "进废纸篓可还原。从不进「勾选低风险」。游戏/大软件本体请去「软件」页。");
  EXPECT_EQ(item.category, CleanupCategory::orphans);
  EXPECT_EQ(item.risk, CleanupRisk::caution);
  EXPECT_FALSE(item.isDirectory);
  EXPECT_TRUE(items[1].isDirectory);
  // Leftovers start unselected and stay out of the bulk selection of low-risk items; the user has
  // to pick each one.
  EXPECT_FALSE(item.isSelected || item.isLowRiskBulkEligible);

  // The limit itself counts, so the WebKit entry joins the two from before.
  sizes[fixture.homePath("Library/WebKit/com.example.Editor")] = 65'536;
  EXPECT_EQ(
      OrphanScanner::scanLibraryOrphans(installed, {}, containers, fixture.home(), {}, measure)
          .size(),
      3u);
}

// The two tools differ only in their program paths. The one whose program exists on disk withholds
// the Caches entry, while the one whose program is gone leaves it as a leftover.
TEST_F(OrphanScannerTests, LibraryPassLeavesEntriesThatAPresentToolClaims) {
  const std::string program = root.writeFile("bin/editor-cli", "#!/bin/sh\n", 0755);
  entry("Caches/com.example.Editor/cache.db");
  const CliTool present{
      .id = "npm:editor", .packageId = "@example/editor", .programPaths = {program}};
  CliTool gone = present;
  gone.programPaths = {root / "gone/editor"};
  const std::vector<ContainerOwnership> containers = verdicts();
  EXPECT_TRUE(
      OrphanScanner::scanLibraryOrphans(installed, {present}, containers, fixture.home(), {})
          .empty());
  EXPECT_EQ(
      OrphanScanner::scanLibraryOrphans(installed, {gone}, containers, fixture.home(), {}).size(),
      1u);
}

TEST_F(OrphanScannerTests, ContainerPassListsOnlyVerifiedOrphans) {
  std::vector<std::string> progress;
  // Without records the pass makes the verdicts itself.
  const std::vector<CleanableItem> items = OrphanScanner::scanContainerOrphans(
      installed, fixture.home(), std::nullopt,
      [&](std::string_view name) { progress.emplace_back(name); }, {}, {}, fixture.context);
  // Unlike the Library pass, this one reports only what it goes on to measure: a single name for
  // three containers, and that of the folder, not of the application.
  EXPECT_EQ(progress, std::vector<std::string>{Path::lastComponent(orphanContainer)});
  ASSERT_EQ(items.size(), 1u);
  const CleanableItem& item = items[0];
  EXPECT_EQ(item.path, orphanContainer);
  // The item is named after the recorded owner in lower case, since the folder name is only an
  // opaque identifier.
  EXPECT_EQ(item.name, "com.example.editor");
  EXPECT_EQ(item.appName, "com.example.editor");
  EXPECT_EQ(item.displayTitle, "卸后保留数据 · com.example.editor");
  // Not an exact match, because the metadata file counts besides the payload.
  EXPECT_GE(item.bytes, large);
  // The separator can only be there if the verdict carries at least two lines of evidence.
  EXPECT_NE(item.whatIsIt.find("；"), std::string::npos);
  EXPECT_EQ(item.ifCleaned,
            "可能含游戏资源、存档、设置或账号状态。默认不勾；进入安全预览后由用户逐项确认，移入废纸"
            "篓可还原。");
  EXPECT_TRUE(item.isDirectory);

  // Gives every path the same size, so the limit can be tested without files of that size.
  const auto fixed = [](std::uint64_t bytes) {
    return [bytes](const std::string&) { return bytes; };
  };
  // Given records are used as they are, without a scan of the disk. The second has no identifier
  // and takes its name from the last part of its path; the third has an installed owner and is
  // left out.
  const std::vector<ContainerOwnership> records = {
      record(orphanContainer, "com.example.editor", Confidence::verifiedOrphan),
      record(root / "unnamed", std::nullopt, Confidence::verifiedOrphan, {"a", "b"}),
      record(root / "owned", "com.example.living", Confidence::installedOwner),
  };
  const std::vector<CleanableItem> byRecord = OrphanScanner::scanContainerOrphans(
      installed, fixture.home(), records, {}, fixed(65'536), {}, fixture.context);
  ASSERT_EQ(namesOf(byRecord), (std::vector<std::string>{"com.example.editor", "unnamed"}));
  EXPECT_EQ(byRecord[0].whatIsIt, "");
  EXPECT_EQ(byRecord[1].whatIsIt, "a；b");
  // The same records one byte below the limit give nothing.
  EXPECT_TRUE(OrphanScanner::scanContainerOrphans(installed, fixture.home(), records, {},
                                                  fixed(65'535), {}, fixture.context)
                  .empty());
}

TEST_F(OrphanScannerTests, ScanOrdersBySizeAndListsEachLocationOnceLibraryFirst) {
  // The Caches entry leads into the container: one location found by two passes at one size.
  root.makeLink("home/Library/Caches/com.example.Editor", orphanContainer);
  // Four times 131,072 is 524,288 bytes, clearly more than the container, so this entry has to
  // come first.
  entry("Preferences/com.example.Editor.plist", 4 * large);
  const std::vector<CleanableItem> items =
      OrphanScanner::scan(installed, std::vector<CliTool>{}, {}, {}, fixture.context);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "com.example.Editor.plist");
  EXPECT_EQ(items[1].name, "com.example.Editor");
  // This title belongs to the Library pass; the container pass would have written the other one.
  // So when both find the same location, the Library item is kept.
  EXPECT_EQ(items[1].displayTitle, "卸后残留 · Editor");
  EXPECT_GE(items[0].bytes, items[1].bytes);
}

TEST_F(OrphanScannerTests, ACancelledScanStillReturnsWhatItFoundInOrder) {
  entry("Caches/com.example.Editor/cache.db");
  entry("Logs/com.example.Editor/log.txt");
  // The data folder of a tool whose program no longer exists, which makes it a leftover of its own
  // kind.
  root.writeFile("home/.codex/history.jsonl", "{}");
  AppFixture::allocatedFile(fixture.homePath(".codex/big"), large);
  const std::vector<CliTool> tools = {CliTool{.id = "npm:@openai/codex",
                                              .displayName = "Codex",
                                              .packageId = "@openai/codex",
                                              .programPaths = {root / "gone/codex"},
                                              .dataDirs = {{.path = fixture.homePath(".codex")}}}};
  // Two Library entries, one container and one tool folder. This full count shows that the shorter
  // result below comes from the cancellation.
  EXPECT_EQ(OrphanScanner::scan(installed, tools, {}, {}, fixture.context).size(), 4u);

  // Cancelled while the second Library entry (in Logs) is reached: the Caches entry stays, the
  // entry being measured, the containers and the tool data measure nothing in a cancelled scan.
  std::atomic<int> reached = 0;
  // The first report raises the counter to 1 and the Caches entry is measured. The second raises
  // it to 2, which turns the cancel check true before the Logs entry gets a size.
  const std::vector<CleanableItem> items = OrphanScanner::scan(
      installed, tools, [&](std::string_view) { ++reached; }, [&] { return reached >= 2; },
      fixture.context);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].path, fixture.homePath("Library/Caches/com.example.Editor"));
  // The counter stays at 2, so nothing more is reported once the scan is cancelled.
  EXPECT_EQ(reached, 2);
}

// An empty inventory and an absent one are different: the first says that there are no tools, the
// second asks the scan to find them itself.
TEST(OrphanScannerFetchTests, AnAbsentInventoryIsFetchedAndItsPresentToolsClaimEntries) {
  const CliFakeMachine machine;
  // Built on the machine's own root, so both fixtures write into the same home.
  const AppFixture fixture(machine.root);
  makeContainer(fixture, "0D6C1A8E-2222-4000-8000-000000000001", "com.example.Editor",
                fixture.applications() + "/Editor.app/Contents/MacOS/Editor");
  AppFixture::allocatedFile(fixture.homePath("Library/Caches/com.example.Editor/cache.db"), large);
  // A global npm package whose bin entry names an executable that exists counts as a present tool.
  machine.root.writeFile("home/.npm-global/lib/node_modules/editor-cli/package.json",
                         R"({"bin":{"editor":"bin/editor.js"}})");
  machine.root.writeFile("home/.npm-global/lib/node_modules/editor-cli/bin/editor.js", "", 0755);

  // An empty inventory means no tool is present: the Caches entry is a leftover.
  EXPECT_EQ(OrphanScanner::scan({}, std::vector<CliTool>{}, {}, {}, machine.environment).size(),
            2u);
  // Fetched, the present "editor-cli" claims it; the container itself stays listed.
  const std::vector<CleanableItem> fetched =
      OrphanScanner::scan({}, std::nullopt, {}, {}, machine.environment);
  ASSERT_EQ(fetched.size(), 1u);
  // The remaining item lies directly in Containers, so it is the container and not the Caches
  // entry.
  EXPECT_EQ(Path::deletingLastComponent(fetched[0].path), fixture.homePath("Library/Containers"));
}

}  // namespace
}  // namespace corvane

/*
 * Checks when a data folder of a command line tool may be listed as left behind. The tests work up
 * from plain string rules, through the verdict on a single folder, to the scan that turns verdicts
 * into cleanable items. The verdict needs a tool that claims the folder and evidence that its
 * programs are gone; doubt about either keeps the folder. Folder tests share a temporary home
 * filled by SetUp, and most of them start from the same gone tool and change one fact about it.
 */
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Apps/CliDataOrphans.hpp>
#include <CleanupKit/Apps/Detail/CliDataOrphanRules.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/UUID.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::AppFixture;
using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

// Builds a tool from the few facts the tests vary. Without a display name the package name stands
// in, so that name then also feeds matching by display name.
CliTool tool(std::string packageId, std::vector<std::string> programs,
             std::vector<std::string> dataDirs, std::string displayName = {}) {
  // Designated initialisers run in member order, so id and displayName still read packageId before
  // the later member moves it away.
  CliTool result{.id = "npm:" + packageId,
                 .displayName = displayName.empty() ? packageId : std::move(displayName),
                 .channel = CliToolChannel::npm,
                 .packageId = std::move(packageId),
                 .programPaths = std::move(programs)};
  for (std::string& path : dataDirs) {
    result.dataDirs.push_back(CliDataDir{.path = std::move(path), .riskNote = "sessions"});
  }
  return result;
}

TEST(CliDataOrphanRulesTests, OwnershipTokensComeFromTheLastNamePartAndItsPieces) {
  // The expected sets are lower case and pin the cut-offs. From "@google/gemini-cli" come
  // "gemini-cli", "gemini" and "@google/gemini", but not "cli". The two-letter "gh", "uv" and "py"
  // give no token, while the three-letter "xyz" does.
  const std::vector<std::pair<CliTool, std::set<std::string>>> cases = {
      {CliTool{.packageId = "@anthropic-ai/claude-code"},
       {"claude-code", "claude", "code", "@anthropic", "ai/claude"}},
      {CliTool{.packageId = "@google/gemini-cli"}, {"gemini-cli", "gemini", "@google/gemini"}},
      {CliTool{.displayName = "Claude Code"}, {"claude code", "claude", "code"}},
      {CliTool{.packageId = "gh", .bins = {"uv", "Aider_Chat.Py"}},
       {"aider_chat.py", "aider", "chat", "chat.py"}},
      {CliTool{.displayName = "xyz/", .packageId = "a/"}, {"xyz", "xyz/"}},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(OrphanScanner::Detail::ownershipTokens(input), expected)
        << input.packageId << " " << input.displayName;
  }
}

// A home with the data folders of three tools that are gone and a place for programs that exist.
class CliDataOrphanTests : public ::testing::Test {
 protected:
  // Must stay the first member: fixture is built from it and home from fixture, and members are
  // initialised in declaration order.
  TemporaryDirectory root;
  AppFixture fixture{root};
  std::string home = fixture.home();
  // No test creates this folder, so a program path below it names a file that does not exist.
  std::string gone = root / "gone/bin";

  // Writing a file into each folder makes the folder itself exist, so a test that needs something
  // else in its place has to remove it first.
  void SetUp() override {
    for (const char* folder : {".codex", ".claude", ".kimi", ".kimi-code", ".gemini"}) {
      root.writeFile("home/" + std::string(folder) + "/history.jsonl", "{}");
    }
  }

  [[nodiscard]] std::string at(std::string_view relative) const {
    return Path::appendingComponent(home, relative);
  }
  // Creates the program as a side effect: calling this is what makes a tool present, and the file
  // stays until the test ends.
  [[nodiscard]] std::string present(std::string_view name) const {
    return root.writeFile("present/bin/" + std::string(name), "#!/bin/sh\n", 0755);
  }
  // The baseline that verifies: it claims ".codex" and its only program is missing. Tests alter
  // one thing about it, so a changed verdict has one cause.
  [[nodiscard]] CliTool codex() const {
    return tool("@openai/codex", {gone + "/codex"}, {at(".codex")}, "Codex");
  }
  [[nodiscard]] bool verified(std::string_view path, const std::vector<CliTool>& tools) const {
    return OrphanScanner::isVerifiedCLIDataOrphan(path, tools, home, fixture.context);
  }
};

// The answer depends on the path alone: ".hermes" and ".local/share/opencode" count although SetUp
// never creates them. Trailing slashes and "." or ".." parts are resolved first, even through a
// "sub" that does not exist, while letter case must match exactly.
TEST_F(CliDataOrphanTests, DataRootsAreExactlyTheKnownFolders) {
  for (const auto& [path, expected] : std::vector<std::pair<std::string, bool>>{
           {at(".codex"), true},
           {at(".codex/"), true},
           {home + "/./sub/../.codex", true},
           {at(".local/share/opencode"), true},
           {at(".hermes"), true},
           {at(".codex/sessions"), false},
           {at(".Codex"), false},
           {at(".codex2"), false},
           {home, false},
           {"", false},
       }) {
    EXPECT_EQ(OrphanScanner::isCLIDataRoot(path, home, fixture.context), expected) << path;
  }
}

TEST_F(CliDataOrphanTests, AToolThatIsGoneLeavesAVerifiedFolder) {
  EXPECT_TRUE(verified(at(".codex"), {codex()}));
  EXPECT_TRUE(verified(at(".codex/"), {codex()}));
  // An unknown tool list differs from an empty one, so it is passed directly instead of through
  // the helper. Neither can prove that a folder was left behind.
  EXPECT_FALSE(
      OrphanScanner::isVerifiedCLIDataOrphan(at(".codex"), std::nullopt, home, fixture.context));
  EXPECT_FALSE(verified(at(".codex"), {}));
  EXPECT_FALSE(verified(at(".codex/sessions"), {codex()}));
  // Nobody claims the folder: nothing proves whose it was.
  EXPECT_FALSE(verified(at(".claude"), {codex()}));
}

TEST_F(CliDataOrphanTests, AnythingThatCouldStillUseTheFolderKeepsIt) {
  // Changes a copy of the baseline and returns it as the whole tool list, so cases cannot affect
  // one another.
  const auto variant = [&](auto change) {
    CliTool changed = codex();
    change(changed);
    return std::vector<CliTool>{changed};
  };
  struct Case {
    std::string label;
    std::vector<CliTool> tools;
  };
  // Has to be on disk before the table is built, because the "agent file left" case rests on the
  // file existing.
  const std::string agentFile = root.writeFile("home/Library/LaunchAgents/com.openai.codex.plist");
  // The whole table is built before the first check, so the programs made by present() exist
  // during every case. The path cases cover spellings and places where a missing file proves
  // little: a drive under "/Volumes" or "/media" may just be detached. The NUL case passes a
  // length of 7 to keep the bytes after the NUL.
  for (const Case& keeps : std::vector<Case>{
           {"protected", variant([](CliTool& t) { t.isProtected = true; })},
           {"running agent", variant([&](CliTool& t) {
              // The agent's file is missing here, so the running flag alone has to keep the
              // folder.
              t.agents = {{.label = "codex", .plistPath = gone + "/agent.plist", .running = true}};
            })},
           {"agent file left",
            variant([&](CliTool& t) { t.agents = {{.label = "codex", .plistPath = agentFile}}; })},
           {"no programs", variant([](CliTool& t) { t.programPaths.clear(); })},
           {"program present",
            variant([&](CliTool& t) { t.programPaths.push_back(present("codex")); })},
           {"program relative", variant([](CliTool& t) { t.programPaths = {"bin/codex"}; })},
           {"program with ..", variant([&](CliTool& t) { t.programPaths = {gone + "/../codex"}; })},
           {"program doubled slash",
            variant([&](CliTool& t) { t.programPaths = {gone + "//codex"}; })},
           {"program on a volume",
            variant([](CliTool& t) { t.programPaths = {"/Volumes/Ext/codex"}; })},
           {"program on a mount",
            variant([](CliTool& t) { t.programPaths = {"/media/usb/codex"}; })},
           {"program on a run mount",
            variant([](CliTool& t) { t.programPaths = {"/run/media/me/usb/codex"}; })},
           {"program with NUL",
            variant([&](CliTool& t) { t.programPaths = {gone + std::string("/co\0dex", 7)}; })},
           {"related present tool", {codex(), tool("codex-helper", {present("codex-helper")}, {})}},
           {"related by display name",
            {codex(), tool("oai", {present("oai")}, {}, "Codex Desktop")}},
       }) {
    EXPECT_FALSE(verified(at(".codex"), keeps.tools)) << keeps.label;
  }
  // A gone agent file and an unrelated present tool change nothing.
  EXPECT_TRUE(verified(at(".codex"), variant([&](CliTool& t) {
                         t.agents = {{.label = "codex", .plistPath = gone + "/agent.plist"}};
                       })));
  EXPECT_TRUE(verified(at(".codex"), {codex(), tool("ripgrep", {present("rg")}, {})}));
}

TEST_F(CliDataOrphanTests, FoldersReachedThroughALinkAreNeverVerified) {
  root.writeFile("elsewhere/.claude/file");
  // SetUp made a real folder at this place, which must go before a link can take its name.
  std::filesystem::remove_all(at(".claude"));
  root.makeLink("home/.claude", root / "elsewhere/.claude");
  const CliTool claude = tool("@anthropic-ai/claude-code", {gone + "/claude"}, {at(".claude")});
  EXPECT_FALSE(verified(at(".claude"), {claude}));

  // Here the home itself is the link. The folder and the home agree in spelling, so only looking
  // at the link on the way can refuse it.
  root.makeLink("home-link", home);
  const std::string linkedHome = root / "home-link";
  const CliTool viaLink = tool("@openai/codex", {gone + "/codex"}, {linkedHome + "/.codex"});
  EXPECT_FALSE(OrphanScanner::isVerifiedCLIDataOrphan(linkedHome + "/.codex", std::vector{viaLink},
                                                      linkedHome, fixture.context));
}

TEST_F(CliDataOrphanTests, KimiDataStaysWhileTheDesktopApplicationKeepsItsFolders) {
  const std::vector<CliTool> kimi = {
      tool("kimi-cli", {gone + "/kimi"}, {at(".kimi"), at(".kimi-code")}, "Kimi CLI")};
  // Shows that the folder verifies before any desktop folder exists, so the refusals below come
  // from that folder alone.
  EXPECT_TRUE(verified(at(".kimi"), kimi));
  for (const char* desktop : {"kimi", "kimi-desktop"}) {
    const std::string folder =
        root.makeFolder("home/Library/Application Support/" + std::string(desktop));
    EXPECT_FALSE(verified(at(".kimi"), kimi)) << desktop;
    EXPECT_TRUE(verified(at(".kimi-code"), kimi)) << desktop;
    // Removes the folder so that the next name is tried by itself; if that fails, the test stops,
    // as a leftover would blur the next result.
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
  }
}

TEST_F(CliDataOrphanTests, AProgramThatCannotBeExaminedIsNotProvenGone) {
  // Only root can hand a folder to root and then check as another user. Root itself is not held
  // back by the folder's mode.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to make a folder the checking user cannot search";
  }
  const TemporaryDirectory reachable = TemporaryDirectory::forUnprivilegedUser();
  const AppFixture machine(reachable);
  reachable.writeFile("home/.codex/history.jsonl", "{}");
  // Mode 0700 with root as owner lets the other user see the folder but not look up names inside
  // it, so the lookup fails with a permission error rather than "not found".
  const std::string locked = reachable.makeFolder("locked", 0700);
  ASSERT_EQ(::chown(locked.c_str(), 0, 0), 0);
  const std::string machineHome = machine.home();
  // The callback reports by its return value: a message names the check that failed, and an empty
  // string means both held.
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const auto verifiedWith = [&](const std::string& program) {
      return OrphanScanner::isVerifiedCLIDataOrphan(
          machineHome + "/.codex",
          std::vector{tool("@openai/codex", {program}, {machineHome + "/.codex"})}, machineHome,
          machine.context);
    };
    // The control: without it, the second check would also pass if nothing could ever be verified
    // in this setup.
    if (!verifiedWith(reachable / "gone/codex")) {
      return "a program missing from a readable folder did not count as gone";
    }
    if (verifiedWith(locked + "/codex")) {
      return "a program behind a folder the user cannot search counted as gone";
    }
    return "";
  }));
}

TEST_F(CliDataOrphanTests, ScanListsVerifiedFoldersOfGoneToolsFromTheSizeThresholdOn) {
  // The two sizes sit on either side of the limit: 65,536 bytes is listed and 65,535 is not.
  std::map<std::string, std::uint64_t> sizes = {{at(".codex"), 65'536}, {at(".gemini"), 65'535}};
  // Reads the map by reference, so a size changed later counts in the next scan. A path without an
  // entry measures 0.
  const auto measure = [&](const std::string& path) { return sizes[path]; };
  std::vector<CliTool> withProtected = {
      codex(),
      tool("@google/gemini-cli", {gone + "/gemini"}, {at(".gemini")}, "Gemini CLI"),
      tool("protected-tool", {gone + "/claude"}, {at(".claude")}),
  };
  withProtected[2].isProtected = true;
  const std::vector<CleanableItem> items =
      OrphanScanner::scanCLIDataOrphans(withProtected, home, measure, fixture.context);
  ASSERT_EQ(items.size(), 1u);
  const CleanableItem& item = items[0];
  EXPECT_TRUE(UUID::fromString(item.id).has_value());
  EXPECT_EQ(item.name, ".codex");
  EXPECT_EQ(item.path, at(".codex"));
  EXPECT_EQ(item.bytes, 65'536u);
  EXPECT_EQ(item.appName, "Codex");
  EXPECT_EQ(item.displayTitle, "CLI 卸后数据 · Codex");
  EXPECT_EQ(item.whatIsIt,
            "「软件 → CLI 工具」里卸程序时未勾选的数据/会话目录（如 .codex）。可能含登录与历史。");
  EXPECT_EQ(item.ifCleaned, "进废纸篓可还原。默认不勾；确认不再需要再清。");
  EXPECT_EQ(item.category, CleanupCategory::orphans);
  EXPECT_EQ(item.risk, CleanupRisk::caution);
  EXPECT_FALSE(item.isSelected);
  EXPECT_FALSE(item.sizeIsLowerBound);
  EXPECT_FALSE(item.isLowRiskBulkEligible);
  EXPECT_TRUE(item.isDirectory);
  EXPECT_EQ(item.parentPath, std::nullopt);
  EXPECT_TRUE(item.extraPaths.empty());

  // One more byte brings the folder up to the limit, and nothing else changes between the two
  // scans.
  sizes[at(".gemini")] = 65'536;
  const std::vector<CleanableItem> again =
      OrphanScanner::scanCLIDataOrphans(withProtected, home, measure, fixture.context);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].displayTitle, "CLI 卸后数据 · Gemini CLI");
  // Ids are made anew by each scan, so they cannot be used to recognise the same folder across
  // scans.
  EXPECT_NE(again[0].id, item.id);
  EXPECT_TRUE(OrphanScanner::scanCLIDataOrphans({}, home, measure, fixture.context).empty());
}

TEST_F(CliDataOrphanTests, ScanListsEachFolderOnceAndNothingAPresentToolOwns) {
  // 1 MiB is well above the limit, so size never decides the results here.
  const auto measure = [](const std::string&) -> std::uint64_t { return 1 << 20; };
  // The second spelling, with "sub/.." and a trailing slash, resolves to the same ".codex". The
  // one item carries the name of the first claimant.
  const std::vector<CliTool> twoClaimants = {
      codex(), tool("codex-legacy", {gone + "/codex-legacy"}, {home + "/sub/../.codex/"}, "Old")};
  const std::vector<CleanableItem> once =
      OrphanScanner::scanCLIDataOrphans(twoClaimants, home, measure, fixture.context);
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once[0].appName, "Codex");

  // The present Gemini tool owns ".gemini" by its name even without listing it; its known folder
  // is no fingerprint leftover either.
  const std::vector<CliTool> geminiPresent = {
      tool("@google/gemini-cli", {present("gemini")}, {}),
      tool("gemini-old", {gone + "/gemini-old"}, {at(".gemini")}),
  };
  EXPECT_TRUE(
      OrphanScanner::scanCLIDataOrphans(geminiPresent, home, measure, fixture.context).empty());
}

TEST_F(CliDataOrphanTests, TheStandardSizeWalkMeasuresTheFolder) {
  const std::uint64_t bytes = AppFixture::allocatedFile(at(".codex/sessions/big.jsonl"), 262'144);
  // An empty measure selects the standard size walk.
  const std::vector<CleanableItem> items =
      OrphanScanner::scanCLIDataOrphans({codex()}, home, {}, fixture.context);
  ASSERT_EQ(items.size(), 1u);
  // At least, not exactly: the folder also holds the history file from SetUp.
  EXPECT_GE(items[0].bytes, bytes);
  // A walk that is told to stop reports 0, not a partial size.
  EXPECT_EQ(OrphanScanner::standardSizeMeasure([] { return true; })(at(".codex")), 0u);
}

}  // namespace
}  // namespace corvane

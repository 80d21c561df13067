/*
 * Checks how known data folders in the home are handed to the command line tools found on the
 * machine. A fixed table is walked in order: an existing folder goes to the tools whose names or
 * commands mention it, and a folder nobody claims founds a tool of its own. Founded tools join the
 * same map at once, so later rows can attach to them, which makes the table's order part of the
 * behaviour. Sizes are measured only on request.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/CliTools/CliDataDirs.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupTestSupport/CliToolTestSupport.hpp>

namespace corvane {
namespace {

using namespace CliToolInventory;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CliDataDirsTests : public ::testing::Test {
 protected:
  std::string folder(const std::string& relative) const {
    return machine.root.makeFolder("home/" + relative);
  }
  // Sizes are off by default, which is why the expected entries below carry 0 bytes.
  void attach(ToolMap& tools, bool computeSize = false) const {
    attachDataDirs(tools, computeSize, machine.home);
  }

  CliFakeMachine machine;
};

TEST_F(CliDataDirsTests, TheTableListsElevenFoldersInItsOrder) {
  std::vector<std::string_view> paths;
  for (const DataDirFingerprint& row : dataDirFingerprints()) {
    paths.push_back(row.relativePath);
  }
  // The order decides who founds a tool: .kimi comes before .kimi-code, so the second folder joins
  // the tool of the first.
  EXPECT_THAT(paths, ElementsAre(".openclaw", ".codex", ".claude", ".kimi", ".kimi-code",
                                 ".local/share/opencode", ".config/opencode", ".gemini", ".aider",
                                 ".grok", ".hermes"));
}

// A folder the inventory gives a tool is one the removal may move: the uninstall sheet offers
// each of them, and the Trash gate would refuse any other.
TEST_F(CliDataDirsTests, EveryListedFolderPassesTheTrashGate) {
  for (const DataDirFingerprint& row : dataDirFingerprints()) {
    const std::string path = folder(std::string(row.relativePath));
    EXPECT_TRUE(PathGate::isSafeToTrash(path, std::nullopt, machine.environment.context)) << path;
  }
  // This folder exists as well, so its refusal shows that the gate goes by the path and does not
  // simply accept what is in the home.
  EXPECT_FALSE(PathGate::isSafeToTrash(folder(".config/unlisted-tool"), std::nullopt,
                                       machine.environment.context));
}

TEST_F(CliDataDirsTests, ToolsReceiveTheFoldersTheirTextsMention) {
  const std::string claude = folder(".claude");
  const std::string codex = folder(".codex");
  ToolMap tools;
  merge(makeRecord(CliToolChannel::npm, "@anthropic-ai/claude-code", "Claude Code"), tools);
  MutableTool helper = makeRecord(CliToolChannel::brew, "helper");
  // The package name says nothing about Claude; the command alone earns this tool the folder.
  helper.bins = {"claude"};
  merge(helper, tools);
  merge(makeRecord(CliToolChannel::npm, "@openai/codex", "Codex"), tools);
  // The path is already present with other values. Duplicates are recognised by path, so the 5
  // bytes and the note must survive.
  tools.at("product:codex").dataDirs = {{codex, 5, "kept"}};
  attach(tools);
  EXPECT_THAT(tools.at("product:claude").dataDirs,
              ElementsAre(CliDataDir{claude, 0, "sessions / settings"}));
  // A folder may go to several tools.
  EXPECT_THAT(tools.at("brew:helper").dataDirs,
              ElementsAre(CliDataDir{claude, 0, "sessions / settings"}));
  // Never twice.
  EXPECT_THAT(tools.at("product:codex").dataDirs, ElementsAre(CliDataDir{codex, 5, "kept"}));
  EXPECT_EQ(tools.size(), 3u);
}

TEST_F(CliDataDirsTests, StandaloneProgramsNeedTheirExactName) {
  const std::string aider = folder(".aider");
  ToolMap tools;
  // Case does not matter, so Aider gets .aider, but aider-dev gets nothing although it contains
  // the word. A standalone program has just its file name to go by, and a partial match would give
  // it another tool's data.
  for (const std::string name : {"Aider", "aider-dev"}) {
    MutableTool record = makeRecord(CliToolChannel::manual, name);
    record.standaloneKey = "standalone:" + name + ":1:1";
    merge(record, tools);
  }
  attach(tools);
  EXPECT_THAT(tools.at("standalone:Aider:1:1").dataDirs,
              ElementsAre(CliDataDir{aider, 0, "config"}));
  EXPECT_THAT(tools.at("standalone:aider-dev:1:1").dataDirs, IsEmpty());
}

TEST_F(CliDataDirsTests, UnclaimedFoldersFoundToolsThatLaterRowsSee) {
  const std::string share = folder(".local/share/opencode");
  const std::string config = folder(".config/opencode");
  const std::string kimi = folder(".kimi");
  const std::string kimiCode = folder(".kimi-code");
  ToolMap tools;
  attach(tools);
  // Four folders give two tools: .local/share/opencode founds one that .config/opencode joins, and
  // .kimi founds one that .kimi-code joins. The id comes from the founding folder.
  ASSERT_EQ(tools.size(), 2u);
  const MutableTool& opencode = tools.at("data:.local/share/opencode");
  EXPECT_EQ(opencode.id, "data:.local/share/opencode");
  EXPECT_EQ(opencode.packageId, "opencode");
  EXPECT_EQ(opencode.displayName, "Opencode");
  EXPECT_EQ(opencode.channel, CliToolChannel::manual);
  EXPECT_EQ(opencode.detail, share);
  EXPECT_THAT(opencode.dataDirs, ElementsAre(CliDataDir{share, 0, "sessions / settings"},
                                             CliDataDir{config, 0, "config"}));
  const MutableTool& kimiTool = tools.at("data:.kimi");
  EXPECT_EQ(kimiTool.packageId, ".kimi");
  EXPECT_EQ(kimiTool.displayName, "Kimi");
  EXPECT_THAT(kimiTool.dataDirs, ElementsAre(CliDataDir{kimi, 0, "sessions"},
                                             CliDataDir{kimiCode, 0, "sessions / settings"}));

  ToolMap alone;
  // The folder is still empty, so rmdir can remove it. With .kimi gone, .kimi-code finds no tool
  // to join and founds its own.
  ASSERT_EQ(::rmdir(kimi.c_str()), 0);
  attach(alone);
  EXPECT_EQ(alone.at("data:.kimi-code").displayName, "Kimi Code");
}

TEST_F(CliDataDirsTests, EachFolderIsMeasuredWhenSizesAreAskedFor) {
  machine.root.writeFile("home/.gemini/settings.json", std::string(40'000, 'x'));
  ToolMap tools;
  attach(tools, true);
  // A lower bound is enough, since the space a file takes on disk can exceed its 40,000 bytes.
  EXPECT_GE(tools.at("data:.gemini").dataDirs.at(0).bytes, 40'000u);
  ToolMap unsized;
  attach(unsized);
  EXPECT_EQ(unsized.at("data:.gemini").dataDirs.at(0).bytes, 0u);
}

}  // namespace
}  // namespace corvane

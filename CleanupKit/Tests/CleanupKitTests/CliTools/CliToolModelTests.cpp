/*
 * Checks the value types of the tool inventory and the rules by which records of one product
 * become one entry. A scan fills a MutableTool, merge files it in a ToolMap under its standalone
 * key or its normalised key, and toCliTool yields the plain CliTool. When two records meet under
 * one key, their lists are united, while channel, package id and display name follow rules of
 * precedence. The order of the merge calls matters, since the record already stored and the
 * incoming one are treated differently.
 */
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/CliTools/MutableTool.hpp>
#include <CleanupTestSupport/CliToolTestSupport.hpp>

namespace corvane {
namespace {

using CliToolInventory::merge;
using CliToolInventory::MutableTool;
using CliToolInventory::normalizeKey;
using CliToolInventory::ToolMap;
using ::testing::ElementsAre;

TEST(CliToolModelTests, ChannelsConstructOnlyFromTheirExactRawValues) {
  EXPECT_EQ(fromRaw<CliToolChannel>("uv"), CliToolChannel::uv);
  EXPECT_EQ(fromRaw<CliToolChannel>("manual"), CliToolChannel::manual);
  // Near misses in case, a leading blank and a longer name all give no value: nothing is trimmed
  // or guessed.
  for (const std::string_view text : {"UV", "Npm", "", " brew", "homebrew"}) {
    EXPECT_FALSE(fromRaw<CliToolChannel>(text).has_value()) << text;
  }
  std::vector<std::string_view> labels;
  // allCases returns the channels in the order expected below, and each label is the raw value
  // itself.
  for (const CliToolChannel channel : allCases<CliToolChannel>()) {
    labels.push_back(label(channel));
    EXPECT_EQ(label(channel), rawValue(channel));
  }
  EXPECT_THAT(labels, ElementsAre("npm", "brew", "uv", "manual", "unknown"));
  EXPECT_TRUE(isPackageManager(CliToolChannel::brew));
  EXPECT_FALSE(isPackageManager(CliToolChannel::manual));
  EXPECT_FALSE(isPackageManager(CliToolChannel::unknown));
}

TEST(CliToolModelTests, SizesAddUpAndWrapInsteadOfFailing) {
  CliTool tool{.programBytes = 5'000};
  EXPECT_EQ(tool.dataBytes(), 0u);
  EXPECT_EQ(tool.totalBytes(), 5'000u);
  // Zero is spelled out as a word. The units count in thousands, so 5,000 bytes are "5 KB" and
  // 2,000,000 are "2 MB".
  EXPECT_EQ(tool.formattedDataSize(), "Zero KB");
  EXPECT_EQ(tool.formattedProgramSize(), "5 KB");

  tool.dataDirs = {{"/h/.a", 1'500'000, "config"}, {"/h/.b", 500'000, "sessions"}};
  EXPECT_EQ(tool.dataBytes(), 2'000'000u);
  EXPECT_EQ(tool.totalBytes(), 2'005'000u);
  EXPECT_EQ(tool.formattedDataSize(), "2 MB");

  // Unsigned addition wraps by the rules of C++, so adding the largest value amounts to
  // subtracting 1.
  tool.dataDirs.push_back({"/h/.c", std::numeric_limits<std::uint64_t>::max(), ""});
  EXPECT_EQ(tool.dataBytes(), 1'999'999u);  // 2,000,000 + 2^64 - 1, modulo 2^64
}

TEST(CliToolModelTests, RunningMeansAtLeastOneRunningAgent) {
  CliTool tool;
  EXPECT_FALSE(tool.isRunning());
  // Having agents is not enough; the flag of at least one has to be set.
  tool.agents = {{"a", "/h/a.plist", false}, {"b", "/h/b.plist", false}};
  EXPECT_FALSE(tool.isRunning());
  tool.agents.push_back({"c", "/h/c.plist", true});
  EXPECT_TRUE(tool.isRunning());
}

TEST(CliToolModelTests, EqualityAndHashingTakeEveryFieldAndListOrder) {
  const CliTool tool{.id = "npm:x", .bins = {"a", "b"}};
  CliTool reordered = tool;
  // The same commands in another order make a different tool, for the comparison and for the hash
  // alike. Code that fills the lists must therefore keep a stable order, or equal tools would look
  // changed.
  reordered.bins = {"b", "a"};
  EXPECT_NE(tool, reordered);
  EXPECT_TRUE(tool.manualEntryEvidence.empty());
  EXPECT_EQ(std::hash<CliTool>{}(tool), std::hash<CliTool>{}(CliTool(tool)));
  EXPECT_NE(std::hash<CliTool>{}(tool), std::hash<CliTool>{}(reordered));
}

TEST(CliToolModelTests, AWorkingRecordBecomesAToolWithoutItsStandaloneKey) {
  MutableTool record = makeRecord(CliToolChannel::manual, "tool");
  record.programPaths = {"/h/.local/bin/tool"};
  record.detail = "/h/.local/bin/tool";
  record.standaloneKey = "standalone:tool:1:2";
  const CliTool tool = record.toCliTool();
  // The cast compares only the CliTool part of the record; the standalone key exists in
  // MutableTool alone and is lost in the conversion.
  EXPECT_EQ(tool, static_cast<const CliTool&>(record));
  EXPECT_EQ(tool.programPaths, record.programPaths);
}

TEST(CliToolModelTests, KeysFoldProductFamiliesAndOtherwiseKeepTheChannel) {
  struct Case {
    CliToolChannel channel;
    std::string packageId;
    std::string key;
  };
  // An id containing a known product name gets one key for all channels, so installs from npm and
  // brew can meet. "claude-codex-bridge" contains two such names, and codex is matched first. Any
  // other id becomes the channel and the id in lower case, so "@Scope/Tool" gives
  // "npm:@scope/tool". An empty id leaves just "manual:".
  for (const auto& [channel, packageId, key] : std::vector<Case>{
           {CliToolChannel::npm, "@anthropic-ai/claude-code", "product:claude"},
           {CliToolChannel::brew, "claude-codex-bridge", "product:codex"},  // list order wins
           {CliToolChannel::uv, "OpenClaw", "product:openclaw"},
           {CliToolChannel::npm, "@Scope/Tool", "npm:@scope/tool"},
           {CliToolChannel::brew, "ripgrep", "brew:ripgrep"},
           {CliToolChannel::manual, "", "manual:"},
       }) {
    EXPECT_EQ(normalizeKey(channel, packageId), key) << packageId;
  }
}

TEST(CliToolModelTests, MergingANewKeyStoresTheRecordUnderItsKey) {
  ToolMap tools;
  // The stored id is set to the key, so the capitals of "Left-Pad" are gone from it.
  merge(makeRecord(CliToolChannel::npm, "Left-Pad"), tools);
  MutableTool standalone = makeRecord(CliToolChannel::manual, "tool");
  // A standalone key takes the place of the one that would be built from channel and package id.
  standalone.standaloneKey = "standalone:tool:7:9";
  merge(standalone, tools);
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools.at("npm:left-pad").id, "npm:left-pad");
  EXPECT_EQ(tools.at("standalone:tool:7:9").id, "standalone:tool:7:9");
}

TEST(CliToolModelTests, MergingFoldsEveryFieldByItsRule) {
  MutableTool existing = makeRecord(CliToolChannel::npm, "@openai/codex", "Codex");
  existing.programPaths = {"/z/codex", "/a/codex"};
  existing.programBytes = 10;
  existing.bins = {"codex"};
  // The agents are out of order on purpose, and "a.agent" returns in the incoming record as
  // running. The merged list is sorted by label and holds the newer state.
  existing.agents = {{"b.agent", "/h/b.plist", false}, {"a.agent", "/h/a.plist", false}};
  existing.dataDirs = {{"/h/.codex", 1, "old"}};
  existing.standaloneKey = std::nullopt;

  MutableTool incoming = makeRecord(CliToolChannel::brew, "codex", "Codex Gateway");
  incoming.programPaths = {"/a/codex", "/m/codex"};
  // The larger size is kept: 10 and 99 give 99, not their sum.
  incoming.programBytes = 99;
  incoming.bins = {"codex", "codex-helper"};
  incoming.agents = {{"a.agent", "/h/a.plist", true}};
  // Data folders are matched by path. "/h/.codex" is in both records, so the incoming size and
  // description replace the old ones, and "/h/.a" is added before it in sorted order.
  incoming.dataDirs = {{"/h/.codex", 2, "new"}, {"/h/.a", 3, "x"}};
  incoming.isProtected = true;
  incoming.detail = "/m/codex";

  ToolMap tools;
  merge(existing, tools);
  merge(incoming, tools);
  ASSERT_EQ(tools.size(), 1u);
  const MutableTool& merged = tools.at("product:codex");
  EXPECT_EQ(merged.id, "product:codex");
  // "/a/codex" is in both records and appears once; the rest is united and sorted.
  EXPECT_THAT(merged.programPaths, ElementsAre("/a/codex", "/m/codex", "/z/codex"));
  EXPECT_EQ(merged.programBytes, 99u);
  EXPECT_THAT(merged.bins, ElementsAre("codex", "codex-helper"));
  EXPECT_TRUE(merged.isProtected);
  EXPECT_THAT(merged.agents, ElementsAre(CliLaunchAgentInfo{"a.agent", "/h/a.plist", true},
                                         CliLaunchAgentInfo{"b.agent", "/h/b.plist", false}));
  EXPECT_THAT(merged.dataDirs,
              ElementsAre(CliDataDir{"/h/.a", 3, "x"}, CliDataDir{"/h/.codex", 2, "new"}));
  EXPECT_EQ(merged.detail, "/m/codex");  // the first record had none
  // Both come from package managers: the first one's channel stays.
  EXPECT_EQ(merged.channel, CliToolChannel::npm);
  EXPECT_EQ(merged.packageId, "@openai/codex");
  // The incoming record brings an agent and a gateway name.
  EXPECT_EQ(merged.displayName, "Codex Gateway");
}

TEST(CliToolModelTests, TextsThatDifferOnlyInCompositionAreOneText) {
  MutableTool first = makeRecord(CliToolChannel::npm, "tool");
  first.bins = {"caf\u00e9", "z"};
  first.agents = {{"caf\u00e9.agent", "/1", false}};
  MutableTool second = makeRecord(CliToolChannel::npm, "tool");
  second.bins = {"cafe\u0301", "a"};
  second.agents = {{"cafe\u0301.agent", "/2", true}};
  ToolMap tools;
  merge(first, tools);
  merge(second, tools);
  const MutableTool& merged = tools.at("npm:tool");
  // The spelling of the first record stays for the command.
  EXPECT_THAT(merged.bins, ElementsAre("a", "caf\u00e9", "z"));
  ASSERT_EQ(merged.agents.size(), 1u);
  // For the agent the incoming record wins as a whole, so its path replaces the first one.
  EXPECT_EQ(merged.agents.front().plistPath, "/2");
}

TEST(CliToolModelTests, APackageManagerRecordTakesOverAHandInstalledEntryButNotTheReverse) {
  struct Case {
    CliToolChannel first;
    CliToolChannel second;
    CliToolChannel channel;
    std::string packageId;
  };
  // Both ids contain "aider" and so meet under one key. The channel changes only when the stored
  // record is not from a package manager and the incoming one is; otherwise the first stays, as
  // with manual followed by unknown. The package id moves together with the channel, because an
  // uninstall needs the pair to match.
  for (const auto& [first, second, channel, packageId] : std::vector<Case>{
           {CliToolChannel::manual, CliToolChannel::brew, CliToolChannel::brew, "second-aider"},
           {CliToolChannel::unknown, CliToolChannel::uv, CliToolChannel::uv, "second-aider"},
           {CliToolChannel::brew, CliToolChannel::manual, CliToolChannel::brew, "first-aider"},
           {CliToolChannel::manual, CliToolChannel::unknown, CliToolChannel::manual, "first-aider"},
       }) {
    ToolMap tools;
    merge(makeRecord(first, "first-aider"), tools);
    merge(makeRecord(second, "second-aider"), tools);
    const MutableTool& merged = tools.at("product:aider");
    EXPECT_EQ(merged.channel, channel) << rawValue(first) << " then " << rawValue(second);
    EXPECT_EQ(merged.packageId, packageId) << rawValue(first) << " then " << rawValue(second);
  }
}

TEST(CliToolModelTests, AGatewayNameIsTakenOnlyFromARecordWithAnAgent) {
  ToolMap tools;
  merge(makeRecord(CliToolChannel::npm, "openclaw", "Openclaw"), tools);
  // The name speaks of a gateway, but the record has no agent, so the stored name stays.
  merge(makeRecord(CliToolChannel::manual, "ai.openclaw.x", "OpenClaw Gateway"), tools);
  EXPECT_EQ(tools.at("product:openclaw").displayName, "Openclaw");

  // The capitals show that the word is found in any case and that the name is taken over exactly
  // as written.
  MutableTool withAgent =
      makeRecord(CliToolChannel::manual, "ai.openclaw.gateway", "OPENCLAW GATEWAY");
  withAgent.agents = {{"ai.openclaw.gateway", "/h/a.plist", false}};
  merge(withAgent, tools);
  EXPECT_EQ(tools.at("product:openclaw").displayName, "OPENCLAW GATEWAY");
}

TEST(CliToolModelTests, TheStoredStandaloneKeyAndEvidenceOfBothRecordsSurviveAMerge) {
  MutableTool first = makeRecord(CliToolChannel::manual, "tool");
  first.standaloneKey = "standalone:tool:1:2";
  first.manualEntryEvidence["/h/.local/bin/tool"].size = 1;
  first.manualEntryEvidence["/h/bin/tool"].size = 2;
  // The copy brings the standalone key along, so both records land under the same entry; only the
  // evidence is replaced.
  MutableTool second = first;
  second.manualEntryEvidence.clear();
  // This path has evidence in both records, and the incoming value 3 replaces the stored 2. Paths
  // known to one record only are kept, which makes three entries in all.
  second.manualEntryEvidence["/h/bin/tool"].size = 3;
  second.manualEntryEvidence["/h/opt/tool"].size = 4;

  ToolMap tools;
  merge(first, tools);
  merge(second, tools);
  const MutableTool& merged = tools.at("standalone:tool:1:2");
  EXPECT_EQ(merged.standaloneKey, "standalone:tool:1:2");
  ASSERT_EQ(merged.manualEntryEvidence.size(), 3u);
  EXPECT_EQ(merged.manualEntryEvidence.at("/h/.local/bin/tool").size, 1);
  EXPECT_EQ(merged.manualEntryEvidence.at("/h/bin/tool").size, 3);
  EXPECT_EQ(merged.manualEntryEvidence.at("/h/opt/tool").size, 4);
}

}  // namespace
}  // namespace corvane

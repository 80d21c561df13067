/*
 * Checks how a scan of a temporary home sorts a tool's installed version folders into kept, ready
 * and review-only candidates, and how it reports the data folder of a removed tool. A typical test
 * builds folders and a link on disk, scans, and compares one line of id, state and reason per
 * candidate, in list order. The link in .local/bin decides which version is active; newer versions
 * and the nearest older one are kept. Revalidation tests then change the disk and ask again about
 * a candidate from the earlier scan. The digit-aware text comparison is tested separately.
 */
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/Detail/NumericTextOrder.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/Path.hpp>

#include "AIToolScanFixture.hpp"

namespace corvane {
namespace {

using testing::AIToolScanFixture;
using testing::summaries;

// Relative to the home. at() takes it as it stands, while paths given to root need "home/" in
// front.
constexpr std::string_view claudeVersions = ".local/share/claude/versions";

// Claude Code's versions as folders holding the program, and the active link into one of them.
class VersionFixture : public AIToolScanFixture {
 public:
  // The program gets mode 0755 because a link to a file that cannot be executed does not make a
  // version active.
  void install(const std::vector<std::string>& versions) const {
    for (const std::string& version : versions) {
      root.writeFile("home/" + std::string(claudeVersions) + "/" + version + "/claude",
                     "#!/bin/sh\n", 0755);
    }
  }
  // The old link goes first, since a link cannot be created over an existing name. The result of
  // unlink is ignored, so the first call works with nothing there. The destination is not checked,
  // which lets a test make a dangling link.
  void activate(const std::string& destination) const {
    ::unlink(at(".local/bin/claude").c_str());
    root.makeLink("home/.local/bin/claude", destination);
  }
  [[nodiscard]] std::string version(std::string_view name) const {
    return at(claudeVersions) + "/" + std::string(name);
  }
  // Builds the text that summaries() gives for one candidate: the id, made of tool, kind and full
  // path, then a space, the state and the reason.
  [[nodiscard]] std::string line(std::string_view name, std::string_view stateAndReason) const {
    return "claude:oldVersion:" + version(name) + " " + std::string(stateAndReason);
  }
};

// Each pair is compared both ways round, so an ordering that is right in one direction alone still
// fails.
TEST(NumericTextOrderTests, DigitRunsCompareByValueEverythingElseByByte) {
  struct Case {
    std::string left;
    std::string right;
    std::strong_ordering expected;
  };
  const std::vector<Case> cases = {
      {"1.0.10", "1.0.9", std::strong_ordering::greater},
      {"1.01", "1.1", std::strong_ordering::equal},
      {"000", "0", std::strong_ordering::equal},
      {"1.0", "1.0.1", std::strong_ordering::less},
      {"2.0.0-beta", "2.0.0.1", std::strong_ordering::less},
      {"a2", "a10", std::strong_ordering::less},
      {"99999999999999999999999", "100000000000000000000000", std::strong_ordering::less},
      {"1.0.1a", "1.0.1", std::strong_ordering::greater},
      {"", "", std::strong_ordering::equal},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(Detail::numericCompare(row.left, row.right), row.expected)
        << row.left << " " << row.right;
    // Comparing 0 with an ordering reverses it: greater becomes less, and equal stays equal.
    EXPECT_EQ(Detail::numericCompare(row.right, row.left), 0 <=> (row.expected <=> 0))
        << row.right << " " << row.left;
  }
}

// With 1.0.9 active, 1.0.10 is newer, 1.0.2 is the nearest older version and so the rollback, and
// 1.0.1 is left as ready. Compared byte by byte, 1.0.10 would fall below 1.0.2 and the result
// would differ. The folders are made out of order so that the list order must come from sorting.
TEST(AIToolVersionScanTests, TheActiveNewerAndRollbackVersionsAreKeptAndOlderOnesReady) {
  VersionFixture fixture;
  fixture.install({"1.0.2", "1.0.10", "1.0.1", "1.0.9"});
  fixture.activate(fixture.version("1.0.9") + "/claude");
  const AICleanupInventory inventory = fixture.scan();
  EXPECT_TRUE(inventory.issues.empty());
  EXPECT_EQ(summaries(inventory.candidates),
            (std::vector<std::string>{fixture.line("1.0.10", "retained newer_version_retained"),
                                      fixture.line("1.0.9", "retained active_version_kept"),
                                      fixture.line("1.0.2", "retained rollback_kept"),
                                      fixture.line("1.0.1", "ready old_version")}));
  // All four candidates carry the same active and rollback names, including the two that are those
  // versions themselves.
  for (const AICleanupCandidate& candidate : inventory.candidates) {
    EXPECT_EQ(candidate.metadata.at("activeEntry"), "1.0.9");
    EXPECT_EQ(candidate.metadata.at("rollbackEntry"), "1.0.2");
    EXPECT_EQ(candidate.metadata.at("metadataSHA256").size(), 64U);
    // Together with the three lookups above, this rules out any further key.
    EXPECT_EQ(candidate.metadata.size(), 3U);
    EXPECT_EQ(candidate.kind, AIDataKind::oldVersion);
    ASSERT_EQ(candidate.resources.size(), 1U);
    EXPECT_EQ(candidate.lastActivity, candidate.resources[0].modifiedAt);
  }
  EXPECT_EQ(inventory.candidates[3].title, "Claude Code · 1.0.1");
  EXPECT_TRUE(inventory.candidates[3].canSelect());
  // One probe serves all four versions, and comparing the whole map shows that no other tool was
  // probed.
  EXPECT_EQ(fixture.probes, (std::map<AITool, int>{{AITool::claude, 1}}));
}

// The names 1.1, 1.01 and 1.001 have equal value, so sorting must leave them as the folder listing
// gave them. That order is up to the file system, so the test reads it from a listing of its own
// instead of fixing it in the source.
TEST(AIToolVersionScanTests, VersionsThatCompareEqualKeepTheirListingOrder) {
  VersionFixture fixture;
  fixture.install({"1.1", "1.01", "1.001", "0.9"});
  const DiskUsageSnapshot listing =
      DiskUsageScanner::scan(fixture.at(claudeVersions), DiskScanBudget(10, 0, 10), {});
  std::vector<std::string> expected;
  for (const std::string& child : listing.root()->children) {
    // 0.9 is lower by value and must come last wherever the listing has it, so it is taken out
    // here and appended after the loop.
    if (!child.ends_with("/0.9")) {
      expected.push_back(
          fixture.line(Path::lastComponent(child), "retained active_version_unknown"));
    }
  }
  expected.push_back(fixture.line("0.9", "retained active_version_unknown"));
  EXPECT_EQ(summaries(fixture.scan().candidates), expected);
}

TEST(AIToolVersionScanTests, OnlyTheActiveVersionIsKeptWithoutARollback) {
  VersionFixture fixture;
  fixture.install({"2.1.0"});
  fixture.activate(fixture.version("2.1.0") + "/claude");
  const std::vector<AICleanupCandidate> candidates = fixture.scan().candidates;
  EXPECT_EQ(summaries(candidates),
            std::vector<std::string>{fixture.line("2.1.0", "retained active_version_kept")});
  // The key is present with empty text when there is no rollback; at() would throw if it were left
  // out.
  EXPECT_EQ(candidates.at(0).metadata.at("rollbackEntry"), "");
}

// Without a usable active version there is no telling which folders are old, so nothing may become
// ready.
TEST(AIToolVersionScanTests, AnActiveLinkThatLeadsNowhereUsableKeepsEveryVersion) {
  struct Case {
    std::string name;
    std::function<void(VersionFixture&)> make;
  };
  // Most rows spoil one thing about a good link. 1.0.3 is not installed; the "data" file lies in a
  // real version folder but cannot be run; the cursor-agent program can be run and has a matching
  // version name but lies under another tool; the versions folder itself names no version.
  const std::vector<Case> cases = {
      {"dangling", [](VersionFixture& f) { f.activate(f.version("1.0.3") + "/claude"); }},
      {"a regular file",
       [](VersionFixture& f) { f.root.writeFile("home/.local/bin/claude", "#!/bin/sh\n", 0755); }},
      {"not executable",
       [](VersionFixture& f) {
         f.activate(f.root.writeFile("home/" + std::string(claudeVersions) + "/1.0.2/data", "x"));
       }},
      {"into another tool's folder",
       [](VersionFixture& f) {
         f.activate(f.root.writeFile("home/.local/share/cursor-agent/versions/1.0.2/claude",
                                     "#!/bin/sh\n", 0755));
       }},
      {"into the versions folder itself",
       [](VersionFixture& f) { f.activate(f.at(claudeVersions)); }},
      {"missing", [](VersionFixture&) {}},
  };
  for (const Case& row : cases) {
    VersionFixture fixture;
    fixture.install({"1.0.1", "1.0.2"});
    row.make(fixture);
    std::vector<AICleanupCandidate> candidates = fixture.scan(AIDataSection::cliData).candidates;
    // The cursor-agent row creates a version folder for a second tool, whose candidates are not
    // the subject here.
    std::erase_if(candidates, [](const AICleanupCandidate& c) { return c.tool != AITool::claude; });
    EXPECT_EQ(summaries(candidates),
              (std::vector<std::string>{fixture.line("1.0.2", "retained active_version_unknown"),
                                        fixture.line("1.0.1", "retained active_version_unknown")}))
        << row.name;
    for (const AICleanupCandidate& candidate : candidates) {
      EXPECT_EQ(candidate.metadata.at("activeEntry"), "") << row.name;
      EXPECT_EQ(candidate.metadata.at("rollbackEntry"), "") << row.name;
    }
  }
}

// The loop makes 1.0.0 to 1.0.500, which is 501 folders, one over the limit. The whole folder then
// stands as a single candidate under its own path, with no resources or metadata, instead of a
// cut-off list of versions.
TEST(AIToolVersionScanTests, AFolderWithMoreThanFiveHundredEntriesGivesOnePartialCandidate) {
  VersionFixture fixture;
  for (int index = 0; index < 501; ++index) {
    fixture.root.makeFolder("home/" + std::string(claudeVersions) + "/1.0." +
                            std::to_string(index));
  }
  const std::vector<AICleanupCandidate> candidates = fixture.scan().candidates;
  ASSERT_EQ(candidates.size(), 1U);
  const AICleanupCandidate& partial = candidates[0];
  EXPECT_EQ(partial.id, "claude:oldVersion:" + fixture.at(claudeVersions));
  EXPECT_EQ(partial.contextPath, fixture.at(claudeVersions));
  EXPECT_EQ(partial.title, "Claude Code");
  EXPECT_EQ(partial.state, AICandidateState::reviewOnly);
  EXPECT_EQ(partial.reason, "partial_scan");
  EXPECT_TRUE(partial.resources.empty());
  EXPECT_TRUE(partial.metadata.empty());
  EXPECT_EQ(partial.lastActivity, std::nullopt);

  // Five hundred are listed one by one.
  ASSERT_EQ(::rmdir(fixture.version("1.0.500").c_str()), 0);
  // Removing 1.0.500 leaves exactly 500 folders, so the limit itself is still within bounds.
  EXPECT_EQ(fixture.scan().candidates.size(), 500U);
}

TEST(AIToolVersionScanTests, OnlyNamesOfVersionsAreVersions) {
  VersionFixture fixture;
  // One digit and 127 letters make 128 characters, the longest name accepted. The same pattern
  // with 128 letters, 129 characters in all, is among the rejected names below.
  const std::string longest = "1" + std::string(127, 'a');
  for (const std::string& name :
       {std::string("latest"), std::string(".DS_Store"), "1" + std::string(128, 'a'),
        std::string("1.0 beta"), std::string("-1")}) {
    fixture.root.makeFolder("home/" + std::string(claudeVersions) + "/" + name);
  }
  EXPECT_TRUE(fixture.scan().candidates.empty());

  // Letters, dots, hyphens, plus signs and underscores are accepted after the leading digit. The
  // 2.0.0 name sorts first because 2 is greater than the leading 1 of the long name.
  fixture.install({longest, "2.0.0-rc.1+build_7"});
  EXPECT_EQ(summaries(fixture.scan().candidates),
            (std::vector<std::string>{
                fixture.line("2.0.0-rc.1+build_7", "retained active_version_unknown"),
                fixture.line(longest, "retained active_version_unknown")}));
}

TEST(AIToolVersionScanTests, ARunningToolHoldsBackOnlyTheVersionsThatWouldBeReady) {
  struct Case {
    AIToolCleanupActivity activity;
    std::string oldest;
  };
  // The activity replaces the state and reason of version 1, which would otherwise be ready. The
  // active version 3 and the rollback 2 keep their own reasons.
  for (const Case& row :
       std::vector<Case>{{AIToolCleanupActivity::inUse, "inUse in_use"},
                         {AIToolCleanupActivity::unknown, "unknown probe_unknown"}}) {
    VersionFixture fixture;
    fixture.install({"3", "2", "1"});
    fixture.activate(fixture.version("3") + "/claude");
    fixture.activities[AITool::claude] = row.activity;
    EXPECT_EQ(summaries(fixture.scan().candidates),
              (std::vector<std::string>{fixture.line("3", "retained active_version_kept"),
                                        fixture.line("2", "retained rollback_kept"),
                                        fixture.line("1", row.oldest)}));
  }
}

TEST(AIToolVersionScanTests, SixThousandFilesMakeAnOldVersionPartialButKeepARetainedOne) {
  VersionFixture fixture;
  fixture.install({"3", "2", "1"});
  fixture.activate(fixture.version("3") + "/claude");
  // Versions 2 and 1 are filled alike, so the different outcomes come from their roles: the
  // rollback stays retained, while the one that would be ready drops to review.
  fixture.fillFolder(std::string(claudeVersions) + "/2/lib", 6'000);
  fixture.fillFolder(std::string(claudeVersions) + "/1/lib", 6'000);
  EXPECT_EQ(summaries(fixture.scan().candidates),
            (std::vector<std::string>{fixture.line("3", "retained active_version_kept"),
                                      fixture.line("2", "retained rollback_kept"),
                                      fixture.line("1", "reviewOnly partial_scan")}));
}

TEST(AIToolVersionScanTests, RevalidationFollowsTheActiveLink) {
  VersionFixture fixture;
  fixture.install({"4", "3", "2", "1"});
  fixture.activate(fixture.version("3") + "/claude");
  const std::vector<AICleanupCandidate> candidates = fixture.scan().candidates;
  ASSERT_EQ(candidates.size(), 4U);
  // The list runs 4, 3, 2, 1, so index 3 is the ready version, 2 the rollback and 0 the newer one.
  // The reference keeps the record of this first scan, and the checks below compare it with a
  // changing disk.
  const AICleanupCandidate& oldest = candidates[3];
  ASSERT_EQ(oldest.state, AICandidateState::ready);
  EXPECT_TRUE(fixture.validate(oldest));
  EXPECT_FALSE(fixture.validate(candidates[2])) << "the rollback version is never moved";
  EXPECT_FALSE(fixture.validate(candidates[0])) << "nor a newer one";

  AICleanupCandidate elsewhere = oldest;
  elsewhere.tool = AITool::cursor;
  EXPECT_FALSE(fixture.validate(elsewhere)) << "no version folder of Cursor's is there";

  // With 4 active and 3 as rollback, version 1 would still be an old one. It is refused because
  // the active version is no longer the one recorded at the scan.
  fixture.activate(fixture.version("4") + "/claude");
  EXPECT_FALSE(fixture.validate(oldest)) << "another version became active";
  // The link is a new one with the same destination, so what counts is where it leads, not the
  // link file itself.
  fixture.activate(fixture.version("3") + "/claude");
  EXPECT_TRUE(fixture.validate(oldest)) << "the same active version again";

  fixture.root.writeFile("home/" + std::string(claudeVersions) + "/1/extra", "x");
  EXPECT_FALSE(fixture.validate(oldest)) << "the version's contents changed";
}

// A tool installed with npm that is gone, having left its data folder behind.
CliTool removedTool(const AIToolScanFixture& fixture, CliToolChannel channel,
                    std::string dataFolder) {
  // Nothing creates gone/bin/codex here, which is what makes the tool count as removed. The
  // channel is part of the id, so entries for two channels stay distinct.
  return CliTool{.id = std::string(rawValue(channel)) + ":codex",
                 .displayName = "Codex",
                 .channel = channel,
                 .packageId = "@openai/codex",
                 .programPaths = {fixture.root / "gone/bin/codex"},
                 .dataDirs = {CliDataDir{.path = std::move(dataFolder)}},
                 .bins = {"codex"}};
}

TEST(AIToolVersionScanTests, AVerifiedLeftoverIsListedForReviewOnly) {
  struct Case {
    std::string name;
    std::function<void(AIToolScanFixture&)> change;
    bool listed;
  };
  // A running tool or an incomplete measurement changes nothing, since a leftover is for review in
  // any case. A second entry from the manual or unknown channel that names the same folder keeps
  // it off the list.
  const std::vector<Case> cases = {
      {"a removed npm tool's folder", [](AIToolScanFixture&) {}, true},
      {"while the tool runs",
       [](AIToolScanFixture& f) { f.activities[AITool::codex] = AIToolCleanupActivity::inUse; },
       true},
      {"measured incompletely",
       [](AIToolScanFixture& f) { f.fillFolder(".codex/sessions", 6'000); }, true},
      {"also listed by a hand-installed tool",
       [](AIToolScanFixture& f) {
         f.cliInventory->push_back(removedTool(f, CliToolChannel::manual, f.at(".codex")));
       },
       false},
      {"also listed by a tool of unknown channel",
       [](AIToolScanFixture& f) {
         f.cliInventory->push_back(removedTool(f, CliToolChannel::unknown, f.at(".codex")));
       },
       false},
      // The claimant rule compares the listed text exactly; the orphan rule does not.
      {"listed by a hand-installed tool with a trailing slash",
       [](AIToolScanFixture& f) {
         f.cliInventory = {removedTool(f, CliToolChannel::manual, f.at(".codex/"))};
       },
       true},
      {"no inventory", [](AIToolScanFixture& f) { f.cliInventory.reset(); }, false},
      {"an empty inventory", [](AIToolScanFixture& f) { f.cliInventory->clear(); }, false},
      {"the tool's program is still there",
       [](AIToolScanFixture& f) { f.root.writeFile("gone/bin/codex", "#!/bin/sh\n", 0755); },
       false},
  };
  for (const Case& row : cases) {
    AIToolScanFixture fixture;
    fixture.root.writeFile("home/.codex/history.jsonl", "{}");
    fixture.cliInventory = {removedTool(fixture, CliToolChannel::npm, fixture.at(".codex"))};
    // The change comes after the default folder and inventory are in place, because some rows add
    // to that inventory, replace it or reset it.
    row.change(fixture);
    const std::vector<AICleanupCandidate> candidates = fixture.scan().candidates;
    if (!row.listed) {
      EXPECT_TRUE(candidates.empty()) << row.name;
      continue;
    }
    ASSERT_EQ(candidates.size(), 1U) << row.name;
    const AICleanupCandidate& leftover = candidates[0];
    EXPECT_EQ(summaries(candidates),
              std::vector<std::string>{"codex:leftover:" + fixture.at(".codex") +
                                       " reviewOnly durable_data"})
        << row.name;
    EXPECT_EQ(leftover.title, "Codex");
    EXPECT_EQ(leftover.metadata.at("metadataSHA256").size(), 64U);
    EXPECT_FALSE(leftover.canSelect());
    EXPECT_FALSE(fixture.validate(leftover)) << "leftovers are never revalidated for a move";
  }
}

TEST(AIToolVersionScanTests, TheApplicationDataSectionHasNoVersionsOrLeftovers) {
  VersionFixture fixture;
  fixture.install({"2", "1"});
  fixture.activate(fixture.version("2") + "/claude");
  fixture.root.writeFile("home/.codex/history.jsonl", "{}");
  fixture.cliInventory = {removedTool(fixture, CliToolChannel::npm, fixture.at(".codex"))};
  // Two versions and one leftover show up in the command-line section, so the empty result below
  // comes from the section and not from a faulty setup.
  ASSERT_EQ(fixture.scan(AIDataSection::cliData).candidates.size(), 3U);
  int polls = 0;
  const AICleanupInventory inventory = fixture.scan(AIDataSection::appData, [&] {
    ++polls;
    return false;
  });
  EXPECT_TRUE(inventory.candidates.empty());
  EXPECT_TRUE(inventory.issues.empty());
  EXPECT_EQ(polls, 30) << "only the 30 application data cache folders are polled";
}

TEST(AIToolVersionScanTests, CancellationBeforeAVersionFolderEndsTheScan) {
  VersionFixture fixture;
  fixture.install({"2", "1"});
  int polls = 0;
  // The 11 command-line cache folders, then the first program's folder.
  const AICleanupInventory inventory =
      fixture.scan(AIDataSection::cliData, [&] { return ++polls > 11; });
  EXPECT_TRUE(inventory.candidates.empty());
  EXPECT_EQ(inventory.issues, std::vector<std::string>{"cancelled"});
  EXPECT_EQ(polls, 12);
}

}  // namespace
}  // namespace corvane

/*
 * Runs AIToolCleanupScanner against a made-up home folder and checks the inventory it returns:
 * candidates, issues, and how often tools are probed. AIToolScanFixture supplies the home, the
 * time of the scan, the activity of each tool and the probe counts. A test first builds folders
 * below the home, then scans, and may hand a candidate back to validate, which passes only while
 * the disk still agrees with it. Two tests also call the scanner directly, because they need a
 * guard of their own.
 */
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "AIToolScanFixture.hpp"
#include "GuardTestSupport.hpp"

namespace corvane {
namespace {

using testing::AIToolScanFixture;
using testing::summaries;

constexpr std::string_view opencodeCache = ".cache/opencode";
constexpr std::string_view cursorCache = "Library/Application Support/Cursor/Cache";

// Sets the file's modification time to `seconds` after the epoch.
void touch(const std::string& path, long seconds) {
  // With AT_SYMLINK_NOFOLLOW a link is dated itself rather than its target. A failed assertion
  // leaves only this helper, so the calling test would carry on with the old time.
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(AIToolCleanupScanTests, AnEmptyHomeYieldsNothing) {
  AIToolScanFixture fixture;
  const AICleanupInventory inventory = fixture.scan();
  EXPECT_TRUE(inventory.candidates.empty());
  // A listed folder that does not exist is passed over silently; its absence is no issue.
  EXPECT_TRUE(inventory.issues.empty());
  EXPECT_EQ(inventory.scannedAt, fixture.now);
  EXPECT_TRUE(fixture.probes.empty()) << "no folder, no probe";
}

TEST(AIToolCleanupScanTests, SectionsTheScannerDoesNotServeAreNeitherPolledNorExamined) {
  AIToolScanFixture fixture;
  fixture.root.makeFolder("home/" + std::string(opencodeCache));
  fixture.root.makeFolder("home/" + std::string(cursorCache));
  // Together the three folders offer a command-line cache, a desktop application's cache and an
  // installed version, so a section that examined the disk by mistake would have something to
  // find.
  fixture.root.makeFolder("home/.local/share/claude/versions/1.0.1");
  for (const AIDataSection section :
       {AIDataSection::conversations, AIDataSection::models, AIDataSection::worktrees}) {
    int polls = 0;
    const AICleanupInventory inventory = fixture.scan(section, [&] {
      ++polls;
      return false;
    });
    EXPECT_TRUE(inventory.candidates.empty()) << rawValue(section);
    EXPECT_TRUE(inventory.issues.empty()) << rawValue(section);
    // Zero polls shows that the scan returns before its first cancellation check, rather than
    // examining folders and filtering the results afterwards.
    EXPECT_EQ(polls, 0) << rawValue(section);
  }
  EXPECT_TRUE(fixture.probes.empty());

  // Each served section takes only its own folders.
  EXPECT_EQ(summaries(fixture.scan(AIDataSection::appData).candidates),
            (std::vector<std::string>{"cursor:cache:" + fixture.at(cursorCache) + " ready cache"}));
  // The Claude version folder belongs to cliData too and follows the OpenCode cache in the result.
  const AICleanupInventory commandLine = fixture.scan(AIDataSection::cliData);
  ASSERT_EQ(commandLine.candidates.size(), 2U);
  EXPECT_EQ(commandLine.candidates[0].id, "opencode:cache:" + fixture.at(opencodeCache));
  EXPECT_EQ(commandLine.candidates[1].kind, AIDataKind::oldVersion);
}

TEST(AIToolCleanupScanTests, CancellationAtTheFirstPollEndsTheScanWithItsIssueAlone) {
  AIToolScanFixture fixture;
  fixture.root.makeFolder("home/" + std::string(opencodeCache));
  int polls = 0;
  const AICleanupInventory inventory = fixture.scan(std::nullopt, [&] {
    ++polls;
    // The OpenCode folder exists, so its absence from the result shows that the poll comes before
    // the folder is examined. The count of 1 shows that nothing asks again once the answer was
    // true.
    return true;
  });
  EXPECT_TRUE(inventory.candidates.empty());
  EXPECT_EQ(inventory.issues, std::vector<std::string>{"cancelled"});
  EXPECT_EQ(polls, 1);

  // Cancelled while Gemini's (linked) cache is examined: what was found stays, and "cancelled"
  // follows that folder's issue.
  fixture.root.makeLink("home/.cache/gemini", fixture.root.makeFolder("elsewhere"));
  bool cancelled = false;
  // The probe doubles as the trigger: being asked about Gemini sets the flag that the cancellation
  // callback reads. OpenCode stands before Gemini in the table, so its candidate is already
  // recorded by then.
  const AIToolCleanupGuard cancellingGuard(
      [&](AITool tool) {
        cancelled = cancelled || tool == AITool::gemini;
        return AIToolCleanupActivity::idle;
      },
      [](const std::string&) { return AIToolCleanupActivity::idle; });
  const AICleanupInventory later = AIToolCleanupScanner::scan(
      fixture.home, std::nullopt, fixture.now, std::nullopt, cancellingGuard,
      [&] { return cancelled; }, fixture.context);
  EXPECT_EQ(later.issues, (std::vector<std::string>{"invalid_catalog", "cancelled"}));
  ASSERT_EQ(later.candidates.size(), 1U);
  EXPECT_EQ(later.candidates[0].tool, AITool::opencode);
}

TEST(AIToolCleanupScanTests, CacheFoldersThatAreNotTheUsersOwnPhysicalFoldersAreInvalid) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to hand a folder to another user";
  }
  struct Case {
    std::string name;
    std::function<void(AIToolScanFixture&)> make;
  };
  const auto linkedCache = [](AIToolScanFixture& fixture) {
    fixture.root.makeLink("home/" + std::string(opencodeCache),
                          fixture.root.makeFolder("real/opencode"));
  };
  const auto linkedLibrary = [](AIToolScanFixture& fixture) {
    // The kimi folder is itself real. The link sits two levels above it, at Library, so a check of
    // the last path component alone would let this case through.
    fixture.root.makeFolder("real/Library/Caches/kimi");
    fixture.root.makeLink("home/Library", fixture.root / "real/Library");
  };
  const auto foreignOwner = [](AIToolScanFixture& fixture) {
    const std::string folder = fixture.root.makeFolder("home/.cache/gemini");
    // The folder stays a real one at its listed path; the owner is the one thing wrong with it.
    ASSERT_EQ(
        ::chown(folder.c_str(), testing::UnprivilegedChild::uid, testing::UnprivilegedChild::gid),
        0);
  };
  const std::vector<Case> cases = {
      {"a linked cache folder", linkedCache},
      {"a cache folder under a linked Library", linkedLibrary},
      {"a cache folder of another user", foreignOwner},
  };
  for (const Case& row : cases) {
    AIToolScanFixture fixture;
    row.make(fixture);
    const AICleanupInventory inventory = fixture.scan();
    EXPECT_TRUE(inventory.candidates.empty()) << row.name;
    EXPECT_EQ(inventory.issues, std::vector<std::string>{"invalid_catalog"}) << row.name;
  }
  // Two bad folders in one home give two entries: an issue is recorded for each folder, and equal
  // texts are not merged.
  AIToolScanFixture both;
  linkedCache(both);
  foreignOwner(both);
  EXPECT_EQ(both.scan().issues, (std::vector<std::string>{"invalid_catalog", "invalid_catalog"}));
}

TEST(AIToolCleanupScanTests, AnEmptyCacheFolderIsReadyWithItsOwnBlockAndTheDigestOfItsRecord) {
  AIToolScanFixture fixture;
  const std::string folder = fixture.root.makeFolder("home/" + std::string(opencodeCache));
  // The fixed time makes lastActivity predictable. It has to be set after the folder is made, and
  // nothing may be created inside afterwards, since that would move the folder's modification time
  // again.
  touch(folder, 1'700'000'000);
  const AICleanupInventory inventory = fixture.scan();
  ASSERT_EQ(inventory.candidates.size(), 1U);
  EXPECT_TRUE(inventory.issues.empty());
  const AICleanupCandidate& candidate = inventory.candidates[0];
  struct stat status {};
  ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
  EXPECT_EQ(candidate.id, "opencode:cache:" + folder);
  EXPECT_EQ(candidate.contextPath, folder);
  EXPECT_EQ(candidate.title, "OpenCode cache");
  EXPECT_EQ(candidate.tool, AITool::opencode);
  EXPECT_EQ(candidate.kind, AIDataKind::cache);
  EXPECT_EQ(candidate.state, AICandidateState::ready);
  EXPECT_EQ(candidate.reason, "cache");
  ASSERT_EQ(candidate.resources.size(), 1U);
  // st_blocks counts units of 512 bytes, so a folder with 8 blocks is expected to report 4096
  // bytes.
  EXPECT_EQ(candidate.resources[0].bytes, static_cast<std::uint64_t>(status.st_blocks) * 512);
  EXPECT_GT(candidate.bytes(), 0U) << "the folder's own block counts";
  EXPECT_EQ(candidate.lastActivity, Clock::WallTime(std::chrono::seconds(1'700'000'000)));
  // The whole map is compared, so the digest must be the only key. An empty folder contributes one
  // record, its own, which is why a single-record digest is enough here.
  EXPECT_EQ(candidate.metadata,
            (std::map<std::string, std::string>{
                {"metadataSHA256", AIToolScanFixture::singleRecordDigest(folder)}}));
  EXPECT_EQ(candidate.dataSection(), AIDataSection::cliData);
  EXPECT_TRUE(candidate.canSelect());
  EXPECT_TRUE(fixture.validate(candidate));
}

TEST(AIToolCleanupScanTests, TouchingAFileChangesTheDigestAndFailsRevalidation) {
  AIToolScanFixture fixture;
  // The file lies two levels below the cache folder. Changing its time leaves the cache folder's
  // own identity and time alone, so only a digest that reaches down the tree can notice.
  const std::string file = fixture.root.writeFile("home/.cache/opencode/deep/log.txt", "1");
  const AICleanupCandidate before = fixture.scan().candidates.at(0);
  EXPECT_TRUE(fixture.validate(before));
  EXPECT_EQ(fixture.scan().candidates.at(0).metadata, before.metadata) << "nothing changed";

  touch(file, 1'600'000'000);
  const AICleanupCandidate after = fixture.scan().candidates.at(0);
  EXPECT_NE(after.metadata.at("metadataSHA256"), before.metadata.at("metadataSHA256"));
  EXPECT_EQ(after.resources[0].identity, before.resources[0].identity);
  EXPECT_FALSE(fixture.validate(before));
  EXPECT_TRUE(fixture.validate(after));
}

TEST(AIToolCleanupScanTests, ValidationRefusesWhatNoFreshCacheMeasurementCanConfirm) {
  AIToolScanFixture fixture;
  fixture.root.makeFolder("home/" + std::string(opencodeCache));
  const std::string other = fixture.root.makeFolder("home/.cache/other");
  const AICleanupCandidate cache = fixture.scan().candidates.at(0);
  ASSERT_TRUE(fixture.validate(cache));

  // Copies the candidate that has just validated and lets the caller change it, so each row built
  // this way fails because of its own change.
  const auto variant = [&](auto change) {
    AICleanupCandidate changed = cache;
    change(changed);
    return changed;
  };
  // A real folder beside the cache, properly captured: the rows that use it fail because it is
  // extra or unlisted, not because it is absent from the disk.
  auto otherResource = AIResource::capture(other, 0);
  ASSERT_TRUE(otherResource.hasValue());
  // The conversation row keeps the cache's resources and digest, so the kind is what gets refused.
  // The Gemini row keeps the OpenCode path, which shows that tool and path must be listed
  // together.
  const std::vector<std::pair<std::string, AICleanupCandidate>> cases = {
      {"two resources",
       variant([&](AICleanupCandidate& c) { c.resources.push_back(*otherResource); })},
      {"no resource", variant([](AICleanupCandidate& c) { c.resources.clear(); })},
      {"a conversation", AICleanupCandidate::make({.tool = AITool::opencode,
                                                   .kind = AIDataKind::conversation,
                                                   .resources = cache.resources,
                                                   .metadata = cache.metadata})},
      {"another context path",
       variant([&](AICleanupCandidate& c) { c.contextPath = fixture.at(".cache"); })},
      {"a folder the table does not list for the tool",
       variant([](AICleanupCandidate& c) { c.tool = AITool::gemini; })},
      {"a folder the table does not list at all",
       AICleanupCandidate::make(
           {.tool = AITool::opencode,
            .kind = AIDataKind::cache,
            .resources = {*otherResource},
            .metadata = {{"metadataSHA256", AIToolScanFixture::singleRecordDigest(other)}}})},
      {"other metadata",
       variant([](AICleanupCandidate& c) { c.metadata["metadataSHA256"] = std::string(64, '0'); })},
      {"another modification time", variant([](AICleanupCandidate& c) {
         c.resources[0].modifiedAt -= std::chrono::seconds(1);
       })},
  };
  for (const auto& [name, candidate] : cases) {
    EXPECT_FALSE(fixture.validate(candidate)) << name;
  }

  // Replaced by a new folder of the same name: the recorded identity no longer validates.
  ASSERT_EQ(std::rename(fixture.at(opencodeCache).c_str(), fixture.at(".cache/old").c_str()), 0);
  // The first folder lives on as .cache/old, so its inode number is still taken and the new folder
  // has to get a different one.
  fixture.root.makeFolder("home/" + std::string(opencodeCache));
  EXPECT_FALSE(fixture.validate(cache));
}

TEST(AIToolCleanupScanTests, ToolActivityDecidesTheStateUnlessTheMeasurementIsIncomplete) {
  struct Case {
    AIToolCleanupActivity activity;
    int files;
    std::string expected;
  };
  // Activity picks the state only when the measurement is complete: one file gives ready, inUse or
  // unknown, while 6,000 files give partial_scan for a tool in use and for an unknown one alike.
  const std::vector<Case> cases = {
      {AIToolCleanupActivity::idle, 1, "ready cache"},
      {AIToolCleanupActivity::inUse, 1, "inUse in_use"},
      {AIToolCleanupActivity::unknown, 1, "unknown probe_unknown"},
      {AIToolCleanupActivity::inUse, 6'000, "reviewOnly partial_scan"},
      {AIToolCleanupActivity::unknown, 6'000, "reviewOnly partial_scan"},
  };
  for (const Case& row : cases) {
    AIToolScanFixture fixture;
    fixture.fillFolder(cursorCache, row.files);
    // A second Cursor folder gives the scan two occasions to ask about the same tool, so a probe
    // count of 1 shows that the first answer is reused.
    fixture.root.makeFolder("home/Library/Application Support/Cursor/GPUCache");
    fixture.activities[AITool::cursor] = row.activity;
    const AICleanupInventory inventory = fixture.scan();
    ASSERT_EQ(inventory.candidates.size(), 2U);
    const std::string id = "cursor:cache:" + fixture.at(cursorCache);
    // The filled Cache folder stands before GPUCache in the table, so index 0 is the candidate the
    // row describes.
    EXPECT_EQ(summaries({inventory.candidates[0]}),
              std::vector<std::string>{id + " " + row.expected});
    EXPECT_EQ(fixture.probes, (std::map<AITool, int>{{AITool::cursor, 1}}))
        << "one probe per tool per scan";
  }
}

TEST(AIToolCleanupScanTests, SixThousandFilesGiveAPartialCandidateBelowTheTrueTotal) {
  AIToolScanFixture fixture;
  fixture.fillFolder(opencodeCache, 6'000);
  const AICleanupInventory inventory = fixture.scan();
  ASSERT_EQ(inventory.candidates.size(), 1U);
  const AICleanupCandidate& candidate = inventory.candidates[0];
  EXPECT_EQ(candidate.state, AICandidateState::reviewOnly);
  EXPECT_EQ(candidate.reason, "partial_scan");
  EXPECT_FALSE(candidate.canSelect());
  // A separate count with a far larger budget gives the true total. It has to be complete, or
  // being below it would prove nothing about the candidate.
  const auto whole = DiskUsageScanner::sumAllocatedBytes(fixture.at(opencodeCache),
                                                         DiskScanBudget(1'000'000, 64, 600), {});
  ASSERT_TRUE(whole.isComplete);
  EXPECT_GT(candidate.bytes(), 0U);
  EXPECT_LT(candidate.bytes(), whole.allocatedBytes);
  EXPECT_FALSE(fixture.validate(candidate)) << "an incomplete measurement never validates";
}

TEST(AIToolCleanupScanTests, ALiveGuardListsTheProcessesOncePerScan) {
  AIToolScanFixture fixture;
  fixture.root.makeFolder("home/" + std::string(opencodeCache));
  fixture.root.makeFolder("home/.cache/gemini");
  fixture.root.makeFolder("home/.local/share/claude/versions/1.0.1");
  const std::string count = fixture.root / "ps-runs";
  CleanupProbeSettings settings = patientProbeSettings();
  settings.procRoot = fixture.root.makeFolder("proc");
  // The script adds one line to the count file per run, then prints a process that belongs to none
  // of the tools, so the folders look idle and each launch leaves a trace that can be counted.
  settings.psPath = writeScript(fixture.root, "bin/ps",
                                "echo run >> '" + count + "'\necho /usr/bin/unrelated-daemon");
  const AIToolCleanupGuard live = AIToolCleanupGuard::live(settings);
  // Counts the script's runs as lines in the file. Before the first run the file does not exist,
  // the first getline fails and the result is 0.
  const auto runs = [&] {
    std::ifstream lines(count);
    int total = 0;
    for (std::string line; std::getline(lines, line);) {
      ++total;
    }
    return total;
  };
  // Both scans use the same guard. Totals of 1 and then 2 show that one listing is shared by the
  // tools within a scan but is not carried over to the next scan.
  for (int scan = 1; scan <= 2; ++scan) {
    const AICleanupInventory inventory = AIToolCleanupScanner::scan(
        fixture.home, std::nullopt, fixture.now, std::nullopt, live, {}, fixture.context);
    EXPECT_EQ(summaries(inventory.candidates),
              (std::vector<std::string>{
                  "opencode:cache:" + fixture.at(opencodeCache) + " ready cache",
                  "gemini:cache:" + fixture.at(".cache/gemini") + " ready cache",
                  "claude:oldVersion:" + fixture.at(".local/share/claude/versions/1.0.1") +
                      " retained active_version_unknown"}));
    EXPECT_EQ(runs(), scan) << "three tools, one process listing";
  }
}

}  // namespace
}  // namespace corvane

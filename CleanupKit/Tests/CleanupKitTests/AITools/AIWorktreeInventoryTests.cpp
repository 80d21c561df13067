/*
 * Runs the worktree inventory against real git repositories in a temporary home and checks which
 * folders it lists, in what order, and with what size and status. Folders come from
 * .claude/worktrees and .codex/worktrees in the home, and from .claude/worktrees in project roots
 * passed to the scan. Git status is reported as known or unknown, and it must stay unknown where
 * the repository's configuration could make git start a program. Limits, unreadable folders and
 * cancellation appear as issues beside the candidates. Several tests first prove that plain git
 * would behave differently, so that a pass means something.
 */
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <WorktreeFixture.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/AIWorktreeInventory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::candidateAt;
using testing::TemporaryDirectory;
using testing::UnprivilegedChild;
using testing::WorktreeFixture;

// Keeps the inventory's order, so comparing the result checks the order as well as the set of
// paths.
std::vector<std::string> pathsOf(const AICleanupInventory& inventory) {
  std::vector<std::string> paths;
  for (const AICleanupCandidate& candidate : inventory.candidates) {
    paths.push_back(candidate.contextPath);
  }
  return paths;
}

// "reason gitStatus tracked untracked ignored".
std::string statusOf(const AICleanupCandidate& candidate) {
  // at() throws on an absent key, so a candidate without one of the status entries fails the test.
  const auto& metadata = candidate.metadata;
  return candidate.reason + " " + metadata.at("gitStatus") + " " + metadata.at("trackedChanges") +
         " " + metadata.at("untrackedFiles") + " " + metadata.at("ignoredFiles");
}

TEST(AIWorktreeInventoryTests, RealWorktreesGetTheirStatusCounts) {
  const WorktreeFixture fixture;
  const std::string repository = fixture.makeRepository("projects/app");
  // Each of the four worktrees differs from a fresh checkout in at most one way, so a wrong count
  // points to one kind of change.
  const std::string clean = fixture.addWorktree(repository, ".codex/worktrees/clean");
  const std::string ignored = fixture.addWorktree(repository, ".codex/worktrees/ignored");
  fixture.root.writeFile("home/.codex/worktrees/ignored/build.log", "log");
  const std::string untracked = fixture.addWorktree(repository, ".claude/worktrees/untracked");
  fixture.root.writeFile("home/.claude/worktrees/untracked/new.txt", "new");
  const std::string renamed = fixture.addWorktree(repository, ".claude/worktrees/renamed");
  fixture.git({"mv", "tracked.txt", "moved.txt"}, renamed);

  const AICleanupInventory inventory = fixture.scan();
  EXPECT_EQ(inventory.issues, std::vector<std::string>{});
  EXPECT_EQ(inventory.scannedAt, fixture.now);
  // The .claude folder comes before .codex, and within each the paths are sorted by name, not by
  // the order in which they were added.
  EXPECT_EQ(pathsOf(inventory), (std::vector<std::string>{renamed, untracked, clean, ignored}));

  const std::map<std::string, std::string> expected = {
      {clean, "worktree_read_only known 0 0 0"},
      {ignored, "worktree_has_ignored known 0 0 1"},
      {untracked, "worktree_has_changes known 0 1 0"},
      {renamed, "worktree_has_changes known 1 0 0"},  // the rename's source is not counted
  };
  for (const auto& [path, status] : expected) {
    // A path without a candidate is already reported by the path comparison above.
    if (const AICleanupCandidate* candidate = candidateAt(inventory, path)) {
      EXPECT_EQ(statusOf(*candidate), status) << path;
    }
  }

  const AICleanupCandidate* first = candidateAt(inventory, clean);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, "codex:worktree:" + clean);
  EXPECT_EQ(first->tool, AITool::codex);
  EXPECT_EQ(first->kind, AIDataKind::worktree);
  // Even a worktree with no changes at all is for review and cannot be selected.
  EXPECT_EQ(first->state, AICandidateState::reviewOnly);
  EXPECT_EQ(first->title, "clean");
  EXPECT_FALSE(first->canSelect());
  ASSERT_EQ(first->resources.size(), 1U);
  EXPECT_EQ(first->resources[0].path, clean);
  // ".git", "tracked.txt" and ".gitignore".
  std::uint64_t bytes = 0;
  // Starts at the smallest time so that the first file read replaces it.
  Clock::WallTime latest = Clock::WallTime::min();
  for (const char* name : {"/.git", "/tracked.txt", "/.gitignore"}) {
    struct stat status {};
    ASSERT_EQ(::lstat((clean + name).c_str(), &status), 0);
    // st_blocks counts units of 512 bytes, so this is the space allocated and not the file's
    // length. The folder's own blocks are left out, as the expected sum covers the three files
    // alone. In a linked worktree ".git" is a file and counts as one of them.
    bytes += static_cast<std::uint64_t>(status.st_blocks) * 512U;
    latest = std::max(latest, Clock::WallTime(std::chrono::duration_cast<Clock::Duration>(
                                  std::chrono::seconds(status.st_mtim.tv_sec) +
                                  std::chrono::nanoseconds(status.st_mtim.tv_nsec))));
  }
  EXPECT_EQ(first->resources[0].bytes, bytes);
  EXPECT_EQ(first->lastActivity, latest);
  // The whole map is compared, so an added key fails the test as surely as a changed value.
  EXPECT_EQ(first->metadata,
            (std::map<std::string, std::string>{{"producer", "worktree_inventory_v1"},
                                                {"activityEvidence", "file_mtime"},
                                                {"sizeBasis", "allocated_not_exclusive"},
                                                {"fileCount", "3"},
                                                {"gitStatus", "known"},
                                                {"trackedChanges", "0"},
                                                {"untrackedFiles", "0"},
                                                {"ignoredFiles", "0"},
                                                {"sizeComplete", "true"}}));
  // The tool follows from the folder that holds the worktree; both worktrees belong to the same
  // repository.
  EXPECT_EQ(candidateAt(inventory, untracked)->tool, AITool::claude);
}

TEST(AIWorktreeInventoryTests, AFolderInsideAnotherWorkingTreeHasNoStatus) {
  const WorktreeFixture fixture;
  // The .claude folder is itself a repository, and the nested ".git" is an empty folder that git
  // does not accept as one. Git therefore walks up and finds the parent.
  const std::string parent = fixture.makeRepository(".claude");
  const std::string nested = fixture.root.makeFolder("home/.claude/worktrees/nested/.git");
  fixture.root.writeFile("home/.claude/worktrees/nested/notes.txt", "notes");
  const std::string worktree = fixture.at(".claude/worktrees/nested");
  // Git would answer for the parent's working tree here.
  EXPECT_EQ(fixture.git({"rev-parse", "--show-toplevel"}, worktree), parent + "\n");

  const AICleanupInventory inventory = fixture.scan();
  // The folder is still listed. Only its status is withheld, because counts taken from the parent
  // would describe the wrong working tree.
  EXPECT_EQ(pathsOf(inventory), std::vector<std::string>{worktree});
  EXPECT_EQ(statusOf(inventory.candidates.at(0)),
            "worktree_status_unknown unknown unknown unknown unknown");
}

TEST(AIWorktreeInventoryTests, StatusOutputBeyondItsCapLeavesTheStatusUnknown) {
  const WorktreeFixture fixture;
  const std::string repository = fixture.makeRepository("projects/app");
  const std::string worktree = fixture.addWorktree(repository, ".codex/worktrees/big");
  // 1,400 records of 3 + 190 + 1 bytes: more than 262,144 bytes of status.
  const std::string stem(180, 'u');
  // Counting from 1,000,000 gives every name seven digits after the 180 letters, so all records
  // have the same length and the total does not depend on the index.
  for (int index = 0; index < 1'400; ++index) {
    fixture.root.writeFile("home/.codex/worktrees/big/" + stem + std::to_string(1'000'000 + index));
  }
  const AICleanupInventory inventory = fixture.scan();
  EXPECT_EQ(inventory.issues, std::vector<std::string>{});
  ASSERT_EQ(pathsOf(inventory), std::vector<std::string>{worktree});
  EXPECT_EQ(statusOf(inventory.candidates[0]),
            "worktree_status_unknown unknown unknown unknown unknown");
  // The 1,400 new files plus ".git", "tracked.txt" and ".gitignore". Measuring the files is
  // separate from reading the status, so it completes even though the status output is cut off.
  EXPECT_EQ(inventory.candidates[0].metadata.at("fileCount"), "1403");
}

TEST(AIWorktreeInventoryTests, TheFirstThirtyTwoWorktreesAreKept) {
  const WorktreeFixture fixture;
  std::vector<std::string> expected;
  for (int index = 0; index < 33; ++index) {
    // The names run from w100 to w132. With three digits throughout, name order equals creation
    // order, so the one dropped must be w132.
    const std::string name = "w" + std::to_string(100 + index);
    const std::string path = fixture.root.makeFolder("home/.codex/worktrees/" + name);
    if (index < 32) {
      expected.push_back(path);
    }
  }
  const AICleanupInventory inventory = fixture.scan();
  EXPECT_EQ(pathsOf(inventory), expected);
  EXPECT_EQ(inventory.issues, std::vector<std::string>{"worktree_scan_partial"});
  // The limit struck after the last of them was built.
  EXPECT_EQ(inventory.candidates.back().reason, "worktree_status_unknown");
}

TEST(AIWorktreeInventoryTests, VerifiedProjectRootsAddTheirWorktreesOnce) {
  const WorktreeFixture fixture;
  // Makes the home the top level of a repository, which lets it pass as a project root in the
  // first row.
  fixture.git({"init", "-q"}, fixture.home);
  const std::string shared = fixture.root.makeFolder("home/.claude/worktrees/shared");
  const std::string project = fixture.makeRepository("projects/app");
  const std::string inProject = fixture.root.makeFolder("home/projects/app/.claude/worktrees/one");
  // Must not appear in any row: the project's top level is projects/app, and worktrees are looked
  // for directly under that.
  fixture.root.makeFolder("home/projects/app/sub/.claude/worktrees/two");
  const std::string missing = fixture.at("missing");

  struct Row {
    std::vector<std::string> roots;
    std::vector<std::string> expected;
  };
  // The missing folder is repeated to fill places. With 15 of them the project is the sixteenth
  // root and is still used; with 16 it is the seventeenth and is ignored. Entries therefore count
  // towards the limit even when they are missing or repeated.
  const std::vector<std::string> fifteen(15, missing);
  std::vector<std::string> sixteenth = fifteen;
  sixteenth.push_back(project);
  std::vector<std::string> seventeenth = fifteen;
  seventeenth.push_back(missing);
  seventeenth.push_back(project);
  const std::vector<Row> rows = {
      // The home as a project root reaches ".claude/worktrees" a second time.
      {{fixture.home}, {shared}},
      {{project}, {shared, inProject}},
      // Git's top level is the project, not the folder given.
      {{project + "/sub"}, {shared}},
      {sixteenth, {shared, inProject}},
      {seventeenth, {shared}},
  };
  for (const Row& row : rows) {
    const AICleanupInventory inventory = fixture.scan(row.roots);
    EXPECT_EQ(pathsOf(inventory), row.expected) << row.roots.size() << " " << row.roots.back();
    // Neither a missing root nor one beyond the limit is reported as an issue.
    EXPECT_EQ(inventory.issues, std::vector<std::string>{});
  }
}

TEST(AIWorktreeInventoryTests, AHardLinkedFileCountsOnce) {
  const WorktreeFixture fixture;
  const std::string file =
      fixture.root.writeFile("home/.codex/worktrees/plain/data", std::string(20'000, 'd'));
  // Gives the same file a second name. Adding up names instead of files would give two files and
  // twice the allocated size.
  ASSERT_EQ(::link(file.c_str(), (fixture.at(".codex/worktrees/plain/again")).c_str()), 0);
  struct stat status {};
  ASSERT_EQ(::lstat(file.c_str(), &status), 0);

  const AICleanupInventory inventory = fixture.scan();
  ASSERT_EQ(inventory.candidates.size(), 1U);
  EXPECT_EQ(inventory.candidates[0].metadata.at("fileCount"), "1");
  EXPECT_EQ(inventory.candidates[0].resources[0].bytes,
            static_cast<std::uint64_t>(status.st_blocks) * 512U);
}

TEST(AIWorktreeInventoryTests, HiddenAndLinkedFoldersAreNoWorktrees) {
  const WorktreeFixture fixture;
  // The link target is a real folder, so the two links to it are skipped for being links and not
  // because they lead nowhere.
  const std::string elsewhere = fixture.root.makeFolder("elsewhere");
  fixture.root.makeFolder("home/.codex/worktrees/.hidden");
  fixture.root.makeLink("home/.codex/worktrees/linked", elsewhere);
  // A container: its visible subfolders are the worktrees, whether or not they hold ".git".
  const std::string visible = fixture.root.makeFolder("home/.codex/worktrees/box/visible");
  const std::string other = fixture.root.makeFolder("home/.codex/worktrees/box/other");
  fixture.root.makeFolder("home/.codex/worktrees/box/.hidden");
  fixture.root.makeLink("home/.codex/worktrees/box/linked", elsewhere);
  fixture.root.writeFile("home/.codex/worktrees/box/file");
  // A container without visible subfolders is one worktree itself.
  const std::string lone = fixture.root.makeFolder("home/.codex/worktrees/lone/.inner");

  const AICleanupInventory inventory = fixture.scan();
  // The box folder itself is absent because its visible subfolders stand in for it, while lone is
  // listed because its one subfolder is hidden. The order is by full path, so box/other and
  // box/visible come before lone.
  EXPECT_EQ(pathsOf(inventory),
            (std::vector<std::string>{other, visible, fixture.at(".codex/worktrees/lone")}));
  EXPECT_EQ(inventory.issues, std::vector<std::string>{});
  EXPECT_EQ(inventory.candidates[0].title, "other");
}

// The scan must run without root's rights, since root can read a folder whatever its mode.
TEST(AIWorktreeInventoryTests, AnUnreadableFolderMakesThisAndEveryLaterCandidatePartial) {
  WorktreeFixture fixture(TemporaryDirectory::forUnprivilegedUser());
  // Open to the child, except "locked", which is root's own.
  fixture.root.makeFolder("home/.codex/worktrees/first");
  fixture.root.makeFolder("home/.codex/worktrees/second");
  fixture.root.writeFile("home/.codex/worktrees/first/file", "one");
  // Mode 0700 with root as owner keeps the child from opening this folder, although it can read
  // the file beside it.
  fixture.root.makeFolder("home/.codex/worktrees/first/locked", 0700);
  fixture.root.writeFile("home/.codex/worktrees/second/file", "two");

  // The child puts titles, reasons, completeness and issues into one string. It returns empty text
  // on a match and otherwise the text it found. The second folder has nothing unreadable in it,
  // yet is partial because it comes after the first.
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const AICleanupInventory inventory = fixture.scan();
    std::string found;
    for (const AICleanupCandidate& candidate : inventory.candidates) {
      found += candidate.title + " " + candidate.reason + " " +
               candidate.metadata.at("sizeComplete") + "; ";
    }
    for (const std::string& issue : inventory.issues) {
      found += issue;
    }
    const std::string expected =
        "first worktree_partial false; second worktree_partial false; worktree_scan_inaccessible";
    return found == expected ? "" : found;
  }));
}

TEST(AIWorktreeInventoryTests, AnUnusableHomeOrAnEarlyCancellationFindsNothing) {
  const WorktreeFixture fixture;
  // A folder that would be found from a usable home, so the empty results below are due to the
  // home or the cancellation.
  fixture.root.makeFolder("home/.codex/worktrees/plain");
  fixture.root.makeLink("linked-home", fixture.home);

  // The last two lead to the real home, one through ".." and the other through a link, and are
  // still refused. The form of the path matters, not just where it ends up.
  for (const std::string& home :
       {std::string("relative"), fixture.home + "/../home", fixture.root / "linked-home"}) {
    const AICleanupInventory inventory =
        AIWorktreeInventory::scan(home, fixture.now, {}, {}, fixture.settings());
    EXPECT_TRUE(inventory.candidates.empty()) << home;
    EXPECT_EQ(inventory.issues, std::vector<std::string>{"worktree_scan_inaccessible"}) << home;
  }
  const AICleanupInventory cancelled = fixture.scan({fixture.home}, [] { return true; });
  EXPECT_TRUE(cancelled.candidates.empty());
  EXPECT_EQ(cancelled.issues, std::vector<std::string>{"worktree_scan_cancelled"});
}

TEST(AIWorktreeInventoryTests, ARepositoryConfiguredToStartProgramsGetsNoStatus) {
  struct Row {
    std::string key;
    std::string value;
    bool known;
  };
  // The keys marked false can make git run a command or fetch missing objects.
  // "filter.Mixed.Case.smudge" has a dot and capitals in its middle part, so the key has to be
  // recognised by its first and last parts. In the last three rows the setting starts nothing: a
  // flag, a monitor switched off and a binary marker.
  const std::vector<Row> rows = {
      {"filter.x.clean", "cat", false},    {"filter.Mixed.Case.smudge", "cat", false},
      {"filter.x.process", "cat", false},  {"core.fsmonitor", "/bin/true", false},
      {"core.fsmonitor", "true", false},   {"diff.external", "/bin/true", false},
      {"diff.x.textconv", "cat", false},   {"diff.x.command", "/bin/true", false},
      {"core.sshCommand", "ssh", false},   {"remote.origin.promisor", "true", false},
      {"filter.x.required", "true", true}, {"core.fsmonitor", "false", true},
      {"diff.x.binary", "true", true},
  };
  for (const Row& row : rows) {
    // A new fixture for each row keeps one setting from affecting the next.
    const WorktreeFixture fixture;
    const std::string repository = fixture.makeRepository("projects/app");
    const std::string worktree = fixture.addWorktree(repository, ".codex/worktrees/wt");
    // Set in the main repository, whose configuration its linked worktrees share.
    fixture.git({"config", row.key, row.value}, repository);
    const AICleanupInventory inventory = fixture.scan();
    ASSERT_EQ(inventory.candidates.size(), 1U) << row.key;
    EXPECT_EQ(inventory.candidates[0].metadata.at("gitStatus"), row.known ? "known" : "unknown")
        << row.key << "=" << row.value;
  }

  // A partial clone, and keys that reach git through an included file.
  const std::vector<std::vector<std::string>> settings = {
      {"extensions.partialClone", "origin"},
      {"include.path", "extra.cfg"},
  };
  for (const std::vector<std::string>& setting : settings) {
    const WorktreeFixture fixture;
    const std::string repository = fixture.makeRepository("projects/app");
    fixture.addWorktree(repository, ".codex/worktrees/wt");
    // Git resolves a relative include path from the folder of the including file, here .git. The
    // file is written in both rounds but takes effect only in the one that includes it.
    fixture.root.writeFile("home/projects/app/.git/extra.cfg", "[filter \"x\"]\n\tclean = cat\n");
    fixture.git({"config", setting[0], setting[1]}, repository);
    const AICleanupInventory inventory = fixture.scan();
    ASSERT_EQ(inventory.candidates.size(), 1U) << setting[0];
    EXPECT_EQ(inventory.candidates[0].metadata.at("gitStatus"), "unknown") << setting[0];
  }
}

// Sets the file's modification time one hour back without changing its content, so git must
// read it again (through its clean filter) to tell whether it changed.
void touchBack(const std::string& path) {
  struct stat status {};
  // A failed ASSERT leaves this helper but not the calling test, which goes on with the file's
  // time unchanged.
  ASSERT_EQ(::lstat(path.c_str(), &status), 0);
  // utimensat takes the access time first and the modification time second; both get the same
  // value.
  const timespec times[2] = {{status.st_mtim.tv_sec - 3'600, 0},
                             {status.st_mtim.tv_sec - 3'600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

bool exists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a dangling link counts as existing. Any error, not just a
  // missing name, gives false.
  return ::lstat(path.c_str(), &status) == 0;
}

TEST(AIWorktreeInventoryTests, ARepositoryOrSubmoduleCleanFilterNeverRuns) {
  for (const bool inSubmodule : {false, true}) {
    const WorktreeFixture fixture;
    const std::string marker = fixture.root / "marker";
    // The marker file records that the filter ran. The cat after it passes the content through
    // unchanged, so the filter by itself does not make the file look modified.
    const std::string filter = "touch " + marker + "; cat";
    const std::string repository = fixture.makeRepository("projects/app");
    const std::string worktree = fixture.addWorktree(repository, ".codex/worktrees/wt");
    std::string filtered;
    if (inSubmodule) {
      const std::string submodule = fixture.root.makeFolder("home/.codex/worktrees/wt/sub");
      fixture.git({"init", "-q"}, submodule);
      fixture.root.writeFile("home/.codex/worktrees/wt/sub/.gitattributes", "*.txt filter=x\n");
      filtered = fixture.root.writeFile("home/.codex/worktrees/wt/sub/a.txt", "a\n");
      fixture.git({"add", "."}, submodule);
      fixture.git({"commit", "-q", "-m", "sub"}, submodule);
      // Configured after the commit, so that adding the submodule's files does not already run the
      // filter.
      fixture.git({"config", "filter.x.clean", filter}, submodule);
      fixture.git({"add", "sub"}, worktree);
    } else {
      fixture.root.writeFile("home/.codex/worktrees/wt/.gitattributes", "*.txt filter=x\n");
      fixture.git({"add", ".gitattributes"}, worktree);
      fixture.git({"config", "filter.x.clean", filter}, repository);
      filtered = worktree + "/tracked.txt";
    }
    // Done after the git commands that build the fixture, as those could read the file and record
    // its new time.
    touchBack(filtered);
    // A plain status would run the filter here.
    const auto plain = ProcessRunner::runSync(
        {"/usr/bin/git", "--no-optional-locks", "-C", worktree, "status", "--porcelain"},
        fixture.environment(), std::nullopt, 30.0, ProcessOutputLimits(1 << 20, 1 << 16));
    // Proves that the filter is really armed. With --no-optional-locks this status does not write
    // a refreshed index, so the file still looks changed to git when the scan comes to it.
    ASSERT_TRUE(plain && plain->succeeded());
    ASSERT_TRUE(exists(marker)) << "the fixture must run the filter, submodule " << inSubmodule;
    // The marker must be gone before the scan, or the check after it would see the one left by the
    // plain status.
    ASSERT_EQ(::unlink(marker.c_str()), 0);

    const AICleanupInventory inventory = fixture.scan();
    EXPECT_FALSE(exists(marker)) << "submodule " << inSubmodule;
    ASSERT_EQ(inventory.candidates.size(), 1U);
    // The submodule's own configuration is never read, so the worktree's status is known.
    EXPECT_EQ(inventory.candidates[0].metadata.at("gitStatus"), inSubmodule ? "known" : "unknown");
  }
}

}  // namespace
}  // namespace corvane

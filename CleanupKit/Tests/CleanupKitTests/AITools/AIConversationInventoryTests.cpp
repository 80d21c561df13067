/*
 * Lays out session files in a fixture home, scans it and compares the inventory with the expected
 * candidates and issues. The first tests fix, tool by tool, which file names count and which files
 * are gathered into one session. The later ones cover links, the file budget, unusable homes,
 * cancellation and worktrees. Files have to be in place before the scan, because the scan reads
 * them from disk. The described form of a candidate is its id, an equals sign and its resource
 * paths, with the home written as "~".
 */
#include <fcntl.h>
#include <map>
#include <string>
#include <vector>

#include <ConversationFixture.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/AIConversationInventory.hpp>

namespace corvane {
namespace {

using testing::ConversationHome;
using testing::uuid;

using Lines = std::vector<std::string>;
// A typed empty list, so that a failed comparison prints the issues that were found.
const std::vector<std::string> noIssues;

TEST(AIConversationInventoryTests, CodexRolloutsFormOneSessionPerUUIDAndStore) {
  const ConversationHome fixture;
  const std::string a = uuid(1);
  const std::string b = uuid(2);
  // Three files on two days share one UUID, one of them compressed. They form a single session
  // with three resources.
  fixture.file(".codex/sessions/2024/01/05/rollout-2024-01-05T10-00-00-" + a + ".jsonl");
  fixture.file(".codex/sessions/2024/02/07/rollout-2024-02-07T09-00-00-" + a + ".jsonl");
  fixture.file(".codex/sessions/2024/02/07/rollout-2024-02-07T09-00-00-" + a + ".jsonl.zst");
  fixture.file(".codex/sessions/2024/01/05/rollout-" + b + ".jsonl");         // a 44-character stem
  fixture.file(".codex/sessions/2024/01/05/rollout" + uuid(3) + ".jsonl");    // 43
  fixture.file(".codex/sessions/2024/01/05/rollout-x" + uuid(4) + ".jsonl");  // no separator
  // The folders of a date are checked for their number of digits, not for their range: "1" is too
  // short for a month, but "13" and "99" in the next line pass.
  fixture.file(".codex/sessions/2024/1/05/rollout-2024-" + uuid(5) + ".jsonl");   // month "1"
  fixture.file(".codex/sessions/2024/13/99/rollout-2024-" + uuid(6) + ".jsonl");  // month "13"
  fixture.file(".codex/sessions/2024/01/05/notes.txt");
  fixture.file(".codex/sessions/rollout-2024-" + uuid(7) + ".jsonl");  // not in a day folder
  // The same UUID as above in another store. The store is part of the id, so this becomes a
  // candidate of its own.
  fixture.file(".codex/archived_sessions/rollout-2024-01-05T10-00-00-" + a + ".jsonl");
  // The archive is flat: rollouts count directly inside it, and one in a day folder is left out.
  fixture.file(".codex/archived_sessions/2024/01/05/rollout-2024-" + uuid(8) + ".jsonl");

  const AICleanupInventory inventory = fixture.scan();
  // Names that don't match are passed over without an issue, so stray files don't make a scan look
  // incomplete.
  EXPECT_EQ(inventory.issues, noIssues);
  EXPECT_EQ(fixture.describe(inventory),
            (Lines{"codex:conversation:~/.codex/archived_sessions:" + a +
                       " = ~/.codex/archived_sessions/rollout-2024-01-05T10-00-00-" + a + ".jsonl",
                   "codex:conversation:~/.codex/sessions:" + a +
                       " = ~/.codex/sessions/2024/01/05/rollout-2024-01-05T10-00-00-" + a +
                       ".jsonl ~/.codex/sessions/2024/02/07/rollout-2024-02-07T09-00-00-" + a +
                       ".jsonl ~/.codex/sessions/2024/02/07/rollout-2024-02-07T09-00-00-" + a +
                       ".jsonl.zst",
                   "codex:conversation:~/.codex/sessions:" + b +
                       " = ~/.codex/sessions/2024/01/05/rollout-" + b + ".jsonl",
                   "codex:conversation:~/.codex/sessions:" + uuid(6) +
                       " = ~/.codex/sessions/2024/13/99/rollout-2024-" + uuid(6) + ".jsonl"}));
}

TEST(AIConversationInventoryTests, ACandidateCarriesItsSessionFacts) {
  const ConversationHome fixture;
  const std::string id = uuid(1);
  const std::string first =
      fixture.file(".codex/sessions/2024/01/05/rollout-2024-" + id + ".jsonl");
  const std::string second =
      fixture.file(".codex/sessions/2024/01/06/rollout-2024-" + id + ".jsonl");
  // Each pair holds the access time and the modification time, in that order.
  const timespec older[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
  const timespec newer[2] = {{1'700'000'500, 0}, {1'700'000'500, 0}};
  // The file that comes first by path gets the newer time. A scan that kept the time of the last
  // file it saw would report 1,700,000,000 instead of 1,700,000,500.
  ASSERT_EQ(::utimensat(AT_FDCWD, first.c_str(), newer, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, second.c_str(), older, 0), 0);

  const AICleanupInventory inventory = fixture.scan();
  EXPECT_EQ(inventory.scannedAt, fixture.now);
  ASSERT_EQ(inventory.candidates.size(), 1U);
  const AICleanupCandidate& candidate = inventory.candidates[0];
  // The id holds the absolute home path; the "~" in the other tests comes from the fixture's
  // description.
  EXPECT_EQ(candidate.id, "codex:conversation:" + fixture.home + "/.codex/sessions:" + id);
  EXPECT_EQ(candidate.tool, AITool::codex);
  EXPECT_EQ(candidate.kind, AIDataKind::conversation);
  EXPECT_EQ(candidate.title, "Codex · " + id);
  EXPECT_EQ(candidate.state, AICandidateState::ready);
  EXPECT_EQ(candidate.reason, "conversation_session");
  EXPECT_EQ(candidate.contextPath, first);
  // The latest modification time among the session's files counts as its last activity.
  EXPECT_EQ(candidate.lastActivity, Clock::WallTime(std::chrono::seconds(1'700'000'500)));
  EXPECT_FALSE(candidate.cliTool.has_value());
  EXPECT_TRUE(candidate.canSelect());
  struct stat status {};
  ASSERT_EQ(::lstat(first.c_str(), &status), 0);
  // st_blocks counts units of 512 bytes, whatever the block size of the file system. The size is
  // therefore the space allocated on disk, not the length of the file.
  EXPECT_EQ(candidate.resources[0].bytes, static_cast<std::uint64_t>(status.st_blocks) * 512U);
  // The whole map is compared, so an added key fails the test as surely as a changed one. The two
  // rollouts count as two files but one session.
  EXPECT_EQ(candidate.metadata,
            (std::map<std::string, std::string>{{"producer", "conversation_inventory_v1"},
                                                {"format", "codex_rollout"},
                                                {"sessionCount", "1"},
                                                {"fileCount", "2"},
                                                {"storeRoot", fixture.home + "/.codex/sessions"},
                                                {"activityEvidence", "file_mtime"},
                                                {"sizeBasis", "allocated_not_exclusive"}}));
}

TEST(AIConversationInventoryTests, CursorSessionsGatherTheTranscriptItsFolderAndSubagents) {
  const ConversationHome fixture;
  const std::string u = uuid(1);
  const std::string v = uuid(2);
  const std::string w = uuid(3);
  fixture.file(".cursor/projects/app/agent-transcripts/" + u + ".jsonl");
  fixture.file(".cursor/projects/app/agent-transcripts/" + u + "/" + u + ".txt");
  // A subagent's transcript has a UUID of its own but belongs to the session whose folder holds
  // it, so it makes no candidate for V.
  fixture.file(".cursor/projects/app/agent-transcripts/" + u + "/subagents/" + v + ".jsonl");
  fixture.file(".cursor/projects/app/agent-transcripts/" + u + "/subagents/notes.md");
  // A transcript with the extension txt is enough for a session, even without a jsonl file or a
  // folder.
  fixture.file(".cursor/projects/app/agent-transcripts/" + w + ".txt");
  fixture.file(".cursor/projects/app/agent-transcripts/readme.md");
  // Projects whose names begin with a dot are skipped.
  fixture.file(".cursor/projects/.hidden/agent-transcripts/" + uuid(4) + ".jsonl");
  fixture.file("elsewhere/agent-transcripts/" + uuid(5) + ".jsonl");
  // The project can be reached from the store just through this link. Its transcript must not show
  // up, or a scan could list files from outside the store.
  fixture.root.makeLink("home/.cursor/projects/linked", fixture.home + "/elsewhere");

  const AICleanupInventory inventory = fixture.scan();
  EXPECT_EQ(inventory.issues, noIssues);
  // The id names the project folder as well as the store, which keeps equal UUIDs in two projects
  // apart.
  const std::string store = "cursor:conversation:~/.cursor/projects:~/.cursor/projects/app/";
  const std::string folder = "~/.cursor/projects/app/agent-transcripts/";
  // Entries are ordered by name inside each folder, so the folder U comes before U.jsonl. Sorting
  // whole paths would turn this around, because "." sorts before "/".
  EXPECT_EQ(fixture.describe(inventory),
            (Lines{store + u + " = " + folder + u + "/" + u + ".txt " + folder + u + "/subagents/" +
                       v + ".jsonl " + folder + u + ".jsonl",
                   store + w + " = " + folder + w + ".txt"}));
  EXPECT_EQ(inventory.candidates[0].title, "Cursor · " + u);
  EXPECT_EQ(inventory.candidates[0].metadata.at("format"), "cursor_saved_transcript");
}

TEST(AIConversationInventoryTests, ClaudeSessionsTakeOnlySafelyNamedSubagents) {
  const ConversationHome fixture;
  const std::string u = uuid(1);
  const std::string v = uuid(2);
  fixture.file(".claude/projects/-home-app/" + u + ".jsonl");
  fixture.file(".claude/projects/-home-app/" + u + "/subagents/agent-abc_DEF-1.jsonl");
  // The part between "agent-" and the extension must be a safe token: a dot is refused here, and
  // so are an empty part and one of 129 characters below.
  fixture.file(".claude/projects/-home-app/" + u + "/subagents/agent-a.b.jsonl");
  fixture.file(".claude/projects/-home-app/" + u + "/subagents/agent-.jsonl");
  fixture.file(".claude/projects/-home-app/" + u + "/subagents/agent-" + std::string(129, 'x') +
               ".jsonl");
  // 128 characters is the longest name that is accepted.
  fixture.file(".claude/projects/-home-app/" + u + "/subagents/agent-" + std::string(128, 'y') +
               ".jsonl");
  fixture.file(".claude/projects/-home-app/" + u + "/subagents/other.jsonl");
  // V has no transcript of its own beside the folder, yet its subagent alone makes a session.
  fixture.file(".claude/projects/-home-app/" + v + "/subagents/agent-x.jsonl");
  // Unlike in the Cursor store, a txt file is no transcript here.
  fixture.file(".claude/projects/-home-app/" + uuid(3) + ".txt");
  fixture.file(".claude/projects/.hidden/" + uuid(4) + ".jsonl");

  const AICleanupInventory inventory = fixture.scan();
  EXPECT_EQ(inventory.issues, noIssues);
  const std::string store = "claude:conversation:~/.claude/projects:~/.claude/projects/-home-app/";
  const std::string folder = "~/.claude/projects/-home-app/";
  EXPECT_EQ(
      fixture.describe(inventory),
      // The folder U is listed before the file U.jsonl.
      (Lines{store + u + " = " + folder + u + "/subagents/agent-abc_DEF-1.jsonl " + folder + u +
                 "/subagents/agent-" + std::string(128, 'y') + ".jsonl " + folder + u + ".jsonl",
             store + v + " = " + folder + v + "/subagents/agent-x.jsonl"}));
  EXPECT_EQ(inventory.candidates[0].title, "Claude Code · " + u);
}

TEST(AIConversationInventoryTests, KimiSessionsAreFilesOrSessionFolders) {
  const ConversationHome fixture;
  const std::string a = uuid(1);
  const std::string b = uuid(2);
  const std::string c = uuid(3);
  // Both Kimi folders belong to the same tool but are separate stores, each with its own root in
  // the ids.
  fixture.file(".kimi-code/sessions/ws/session_" + a + "/wire.jsonl");
  fixture.file(".kimi/sessions/ws/" + b + ".jsonl");
  fixture.file(".kimi/sessions/ws/" + b + "/context.jsonl");
  // This file and the folder "ses_" + C below carry the same UUID but stay two sessions, because
  // the prefix is kept as part of the session's name.
  fixture.file(".kimi/sessions/ws/" + c + ".jsonl");
  fixture.file(".kimi/sessions/ws/ses_" + c + "/wire.jsonl");
  fixture.file(".kimi/sessions/ws/ses_" + c + "/agents/helper_1/wire.jsonl");
  // An agent's folder needs a safe name, and the dot breaks that rule. "plain" in the next line is
  // a file where a folder is expected, and "sess_" is no accepted prefix.
  fixture.file(".kimi/sessions/ws/ses_" + c + "/agents/bad.name/wire.jsonl");
  fixture.file(".kimi/sessions/ws/ses_" + c + "/agents/plain");
  fixture.file(".kimi/sessions/ws/sess_" + uuid(4) + "/wire.jsonl");

  const AICleanupInventory inventory = fixture.scan();
  EXPECT_EQ(inventory.issues, noIssues);
  const std::string code = "kimi:conversation:~/.kimi-code/sessions:~/.kimi-code/sessions/ws/";
  const std::string kimi = "kimi:conversation:~/.kimi/sessions:~/.kimi/sessions/ws/";
  const std::string folder = "~/.kimi/sessions/ws/";
  // In a session folder its own wire.jsonl comes before those of its agents, although "agents"
  // would sort first by name.
  EXPECT_EQ(
      fixture.describe(inventory),
      (Lines{code + "session_" + a + " = ~/.kimi-code/sessions/ws/session_" + a + "/wire.jsonl",
             // The file U.jsonl joins the folder U.
             kimi + b + " = " + folder + b + "/context.jsonl " + folder + b + ".jsonl",
             kimi + c + " = " + folder + c + ".jsonl",
             kimi + "ses_" + c + " = " + folder + "ses_" + c + "/wire.jsonl " + folder + "ses_" +
                 c + "/agents/helper_1/wire.jsonl"}));
  EXPECT_EQ(inventory.candidates[0].title, "Kimi CLI · session_" + a);
}

TEST(AIConversationInventoryTests, LinksAreNeverFollowed) {
  const std::string rollout = "/2024/01/05/rollout-2024-" + uuid(1) + ".jsonl";
  {
    // A linked ".codex": its stores exist, but not along a link-free path.
    const ConversationHome fixture;
    fixture.file("real-codex/sessions" + rollout);
    // The link sits above the store root, so the stores can't be reached without following it.
    // This is reported as an issue, unlike the linked root below.
    fixture.root.makeLink("home/.codex", fixture.home + "/real-codex");
    const AICleanupInventory inventory = fixture.scan();
    EXPECT_TRUE(inventory.candidates.empty());
    EXPECT_EQ(inventory.issues, std::vector<std::string>{"conversation_scan_inaccessible"});
  }
  {
    // A linked store root is skipped without a word.
    const ConversationHome fixture;
    fixture.file("real-sessions" + rollout);
    fixture.root.makeLink("home/.codex/sessions", fixture.home + "/real-sessions");
    const AICleanupInventory inventory = fixture.scan();
    EXPECT_TRUE(inventory.candidates.empty());
    // An empty list of issues here means that a linked root can't be told from a missing store by
    // looking at the inventory.
    EXPECT_EQ(inventory.issues, noIssues);
  }
}

TEST(AIConversationInventoryTests, TheFileBudgetEndsTheWalkInsideTheCursorStore) {
  const ConversationHome fixture;
  const std::string u = uuid(1);
  fixture.file(".codex/sessions/2024/01/05/rollout-2024-" + uuid(9) + ".jsonl");
  fixture.file(".codex/archived_sessions/rollout-2024-" + uuid(9) + ".jsonl");
  fixture.file(".cursor/projects/app/agent-transcripts/" + u + ".jsonl");
  fixture.file(".cursor/projects/app/agent-transcripts/" + u + "/" + u + ".jsonl");
  fixture.file(".cursor/projects/app/agent-transcripts/" + u + "/" + u + ".txt");
  fixture.file(".claude/projects/p/" + uuid(2) + ".jsonl");
  fixture.file(".kimi/sessions/ws/" + uuid(3) + ".jsonl");

  // The second limit counts files. The two Codex rollouts and the two transcripts inside the
  // folder U use up all 4, so U.jsonl beside the folder and the Claude and Kimi stores are not
  // reached.
  const AICleanupInventory inventory = fixture.scan({12'000, 4, 60.0});
  EXPECT_EQ(inventory.issues, std::vector<std::string>{"conversation_scan_partial"});
  const std::string folder = "~/.cursor/projects/app/agent-transcripts/";
  // What was found before the stop is still returned, including a session with just some of its
  // files. The issue is what tells a caller that the lists may be incomplete.
  EXPECT_EQ(fixture.describe(inventory),
            (Lines{"codex:conversation:~/.codex/archived_sessions:" + uuid(9) +
                       " = ~/.codex/archived_sessions/rollout-2024-" + uuid(9) + ".jsonl",
                   "codex:conversation:~/.codex/sessions:" + uuid(9) +
                       " = ~/.codex/sessions/2024/01/05/rollout-2024-" + uuid(9) + ".jsonl",
                   "cursor:conversation:~/.cursor/projects:~/.cursor/projects/app/" + u + " = " +
                       folder + u + "/" + u + ".jsonl " + folder + u + "/" + u + ".txt"}));
}

TEST(AIConversationInventoryTests, HomesWithoutStoresUnusableHomesAndCancellation) {
  const ConversationHome fixture;
  // A home without any store is a normal result: no candidates and no issue.
  const AICleanupInventory empty = fixture.scan();
  EXPECT_TRUE(empty.candidates.empty());
  EXPECT_EQ(empty.issues, noIssues);

  // The second path leads back to the fixture's own home, but a path with ".." in it is refused
  // just like a relative one.
  for (const std::string& home : {std::string("relative/home"), fixture.home + "/../home"}) {
    const AICleanupInventory inventory =
        AIConversationInventory::scan(home, fixture.now, true, {}, fixture.settings());
    EXPECT_TRUE(inventory.candidates.empty()) << home;
    EXPECT_EQ(inventory.issues, std::vector<std::string>{"conversation_scan_inaccessible"});
  }

  // Gives the cancelled scans both a conversation and a worktree to find, so that an empty result
  // can't come from an empty home.
  fixture.file(".codex/archived_sessions/rollout-2024-" + uuid(1) + ".jsonl");
  fixture.root.makeFolder("home/.codex/worktrees/wt");
  for (const bool includeWorktrees : {false, true}) {
    // The callback asks to stop from the start. The worktrees are then left out too, and the one
    // issue is the same whether or not they were asked for.
    const AICleanupInventory cancelled =
        fixture.scan({12'000, 12'000, 60.0}, includeWorktrees, [] { return true; });
    EXPECT_TRUE(cancelled.candidates.empty());
    EXPECT_EQ(cancelled.issues, std::vector<std::string>{"conversation_scan_cancelled"});
  }
}

TEST(AIConversationInventoryTests, WorktreesJoinTheCandidatesInIdOrder) {
  const ConversationHome fixture;
  fixture.file(".codex/archived_sessions/rollout-2024-" + uuid(1) + ".jsonl");
  fixture.file(".claude/projects/p/" + uuid(2) + ".jsonl");
  fixture.root.makeFolder("home/.codex/worktrees/wt");
  fixture.root.makeFolder("home/.codex/worktrees/.hidden");
  // Budgets left over from the conversations do not reach the worktrees.
  const AICleanupInventory inventory = fixture.scan({12'000, 2, 60.0}, true);
  std::vector<std::string> ids;
  for (const AICleanupCandidate& candidate : inventory.candidates) {
    // Cuts the id before its second colon, as the rest holds a path: "codex:worktree:..." becomes
    // "codex:worktree".
    ids.push_back(candidate.id.substr(0, candidate.id.find(':', candidate.id.find(':') + 1)));
  }
  // The hidden folder gives no fourth entry. The order across tools is that of the ids, which is
  // why the worktree can be read at index 2 below.
  EXPECT_EQ(ids, (std::vector<std::string>{"claude:conversation", "codex:conversation",
                                           "codex:worktree"}));
  EXPECT_EQ(inventory.candidates[2].contextPath, fixture.home + "/.codex/worktrees/wt");
  EXPECT_EQ(inventory.issues, std::vector<std::string>{"conversation_scan_partial"});
}

}  // namespace
}  // namespace corvane

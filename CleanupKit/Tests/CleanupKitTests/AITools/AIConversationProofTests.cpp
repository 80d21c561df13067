/*
 * Checks that a candidate from an earlier scan is accepted later just as long as it still matches
 * the disk. Session sets up a home and scans it on construction; a test then alters the files, the
 * candidate or the set of moved paths and validates again. Both ways to validate are covered: the
 * single call, and a proof object that is kept for several calls.
 */
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <ConversationFixture.hpp>
#include <gtest/gtest.h>

#include <CleanupKit/AITools/AIConversationInventory.hpp>

namespace corvane {
namespace {

using testing::ConversationHome;
using testing::uuid;

// `count` files in the folder, each an entry that every scan of it lists.
void crowd(const ConversationHome& home, const std::string& folder, int count) {
  const std::string path = home.root.makeFolder("home/" + folder);
  for (int index = 0; index < count; ++index) {
    const int file =
        ::open((path + "/note-" + std::to_string(index)).c_str(), O_CREAT | O_WRONLY, 0644);
    // A failure here leaves this helper but not the calling test, which goes on with fewer files.
    ASSERT_GE(file, 0);
    ::close(file);
  }
}

// A home with one Codex session of two files, and that session's candidate.
struct Session {
  Session()
      : first(home.file(".codex/sessions/2024/01/05/rollout-2024-" + uuid(1) + ".jsonl")),
        second(home.file(".codex/sessions/2024/01/06/rollout-2024-" + uuid(1) + ".jsonl")) {
    const AICleanupInventory inventory = home.scan();
    // ASSERT can't be used in a constructor, as it returns from the function. The at() below
    // throws instead if the scan found nothing.
    EXPECT_EQ(inventory.candidates.size(), 1U);
    candidate = inventory.candidates.at(0);
  }

  // moved names the files of the session that are already gone and may therefore be missing.
  [[nodiscard]] bool validate(const std::set<std::string>& moved = {}) const {
    return AIConversationInventory::validateConversation(candidate, home.home, moved,
                                                         home.settings());
  }

  // Must stay declared before the two paths: members are initialised in this order, and both paths
  // are made by calls on home.
  ConversationHome home;
  std::string first;
  std::string second;
  AICleanupCandidate candidate;
};

TEST(AIConversationProofTests, AnUnchangedSessionHoldsAlsoAfterPartOfItMoved) {
  const Session session;
  EXPECT_TRUE(session.validate());
  ASSERT_EQ(::unlink(session.first.c_str()), 0);
  EXPECT_TRUE(session.validate({session.first}));
  EXPECT_FALSE(session.validate()) << "a file of the session is missing";
}

TEST(AIConversationProofTests, EveryChangeOrForeignCandidateFailsTheProof) {
  using Change = std::function<void(Session&, std::set<std::string>&)>;
  // Each change may alter the session, its files on disk, or the set of moved paths that is passed
  // to the validation.
  struct Row {
    std::string name;
    Change change;
  };
  const std::vector<Row> rows = {
      {"another kind", [](Session& s, auto&) { s.candidate.kind = AIDataKind::worktree; }},
      {"another reason", [](Session& s, auto&) { s.candidate.reason = "worktree_read_only"; }},
      {"another producer",
       [](Session& s, auto&) { s.candidate.metadata["producer"] = "worktree_inventory_v1"; }},
      {"no producer", [](Session& s, auto&) { s.candidate.metadata.erase("producer"); }},
      {"no resources", [](Session& s, auto&) { s.candidate.resources.clear(); }},
      {"another tool", [](Session& s, auto&) { s.candidate.tool = AITool::claude; }},
      {"a moved path that is not the candidate's",
       [](Session& s, auto& moved) { moved.insert(s.home.home + "/.codex/gone.jsonl"); }},
      {"a moved path that still exists", [](Session& s, auto& moved) { moved.insert(s.first); }},
      {"a new transcript in the session",
       [](Session& s, auto&) {
         // The candidate's two files are untouched, but a new walk of the store finds a third one
         // with the same UUID.
         s.home.file(".codex/sessions/2024/01/07/rollout-2024-" + uuid(1) + ".jsonl");
       }},
      {"a file replaced by another of the same name",
       [](Session& s, auto&) {
         // The old file is renamed, not deleted, so its inode stays in use and the new file can't
         // be given the same number.
         ASSERT_EQ(std::rename(s.second.c_str(), (s.second + ".old").c_str()), 0);
         s.home.file(".codex/sessions/2024/01/06/rollout-2024-" + uuid(1) + ".jsonl");
       }},
      {"a file written since the scan",
       [](Session& s, auto&) {
         const timespec later[2] = {{2'000'000'000, 0}, {2'000'000'000, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, s.second.c_str(), later, 0), 0);
       }},
      {"a store root that is no longer what the candidate names",
       [](Session& s, auto&) { s.candidate.metadata["storeRoot"] = s.home.home + "/.codex"; }},
      {"its own store beyond the budget",
       [](Session& s, auto&) { crowd(s.home, ".codex/sessions/2024/01/07", 12'000); }},
  };
  for (const Row& row : rows) {
    // A new session for each row keeps one change from causing the failure of the next.
    Session session;
    std::set<std::string> moved;
    row.change(session, moved);
    EXPECT_FALSE(session.validate(moved)) << row.name;
  }
}

TEST(AIConversationProofTests, OnlyTheSessionsOwnStoreOrProjectCounts) {
  // A linked ".kimi" (as dotfile managers make them) and more entries in the other stores than
  // one scan may list.
  Session codex;
  // A scan of the whole home would meet this link and the crowded Claude store, though neither has
  // a bearing on the Codex session.
  codex.home.file("real-kimi/sessions/ws/" + uuid(2) + ".jsonl");
  codex.home.root.makeLink("home/.kimi", codex.home.home + "/real-kimi");
  crowd(codex.home, ".claude/projects/big", 12'000);
  EXPECT_TRUE(codex.validate());

  // In a store kept by project, only the session's project folder is walked.
  ConversationHome home;
  home.file(".claude/projects/app/" + uuid(3) + ".jsonl");
  crowd(home, ".claude/projects/big", 12'000);
  // Limits above the default let this scan get through the 12,000 notes. The validations below run
  // without them.
  const AICleanupInventory inventory = home.scan({50'000, 50'000, 60.0});
  ASSERT_EQ(inventory.candidates.size(), 1U);
  const AICleanupCandidate claude = inventory.candidates.front();
  EXPECT_TRUE(
      AIConversationInventory::validateConversation(claude, home.home, {}, home.settings()));
  // The same notes in the session's own project do count, and the proof fails though the
  // transcript is unchanged.
  crowd(home, ".claude/projects/app", 12'000);
  EXPECT_FALSE(
      AIConversationInventory::validateConversation(claude, home.home, {}, home.settings()))
      << "its own project beyond the budget";
}

TEST(AIConversationProofTests, ARunWalksAStoreOnceAndStillChecksEveryFileEachTime) {
  Session session;
  // Kept across all the calls below, so what the first one learned about the store may serve the
  // later ones.
  AIConversationInventory::RunProof proof(session.home.settings());
  EXPECT_TRUE(proof.validate(session.candidate, session.home.home, {}));
  ASSERT_EQ(::unlink(session.first.c_str()), 0);
  // The file was there during the first call. Its absence is accepted because it is named as
  // moved, and the next call without that name fails.
  EXPECT_TRUE(proof.validate(session.candidate, session.home.home, {session.first}));
  EXPECT_FALSE(proof.validate(session.candidate, session.home.home, {}))
      << "a file of the session is missing";
  const timespec later[2] = {{2'000'000'000, 0}, {2'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, session.second.c_str(), later, 0), 0);
  // The arguments are those of the call that passed above, so the new modification time alone
  // makes the difference.
  EXPECT_FALSE(proof.validate(session.candidate, session.home.home, {session.first}))
      << "a file written since the scan";
}

}  // namespace
}  // namespace corvane

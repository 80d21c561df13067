/*
 * Exercises the readers of a Linux proc tree at two levels: parsers that take the text of a stat
 * or status file, and functions that take a proc root and a process id. Several tests build a
 * small tree in a temporary folder and pass it as the root, which fixes the ids, links and entries
 * they see. The last test points the same functions at the real /proc and compares the answers
 * with what the system calls say about the test process.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

TEST(ProcFsTests, ParsesUserIdsAndDropsTheDeletedMark) {
  // The Uid line holds the real, effective, saved and file system ids; the first two are kept,
  // real before effective. One id alone is not enough, and neither is text in place of a number.
  EXPECT_EQ(ProcFs::parseUserIds("Name:\tx\nUid:\t1000\t0\t0\t0\n"), (ProcFs::UserIds{1000, 0}));
  EXPECT_FALSE(ProcFs::parseUserIds("Uid:\t1000\n"));
  EXPECT_FALSE(ProcFs::parseUserIds("Uid:\tx\t1\n"));
  EXPECT_FALSE(ProcFs::parseUserIds("Gid:\t1\t1\n"));

  testing::TemporaryDirectory folder;
  const std::string program = folder.writeFile("bin/tool", "", 0755);
  // The kernel adds this mark to the link when the program's file has been unlinked. A file still
  // exists under the plain name here, so the path without the mark can be found.
  folder.makeLink("proc/7/exe", program + " (deleted)");
  folder.makeLink("proc/12/exe", "relative/path");
  // Neither self nor 0 is the id of a process, so both must be left out of the listing below.
  folder.makeFolder("proc/self");
  folder.makeFolder("proc/0");
  EXPECT_EQ(ProcFs::executablePath(folder / "proc", 7), program);
  EXPECT_FALSE(ProcFs::executablePath(folder / "proc", 12));
  EXPECT_FALSE(ProcFs::executablePath(folder / "proc", 8));
  // The ids come in numeric order; sorted as text, 12 would stand before 7.
  EXPECT_EQ(ProcFs::processIdentifiers(folder / "proc").value(),
            (std::vector<std::int32_t>{7, 12}));
}

TEST(ProcFsTests, TheLinkNamesTheProgramAsTheKernelWroteItAndThePathResolvesIt) {
  testing::TemporaryDirectory folder;
  const std::string program = folder.writeFile("bin/tool", "", 0755);
  const std::string alias = folder.makeLink("bin/alias", program);
  folder.makeLink("proc/7/exe", alias + " (deleted)");
  folder.makeLink("proc/12/exe", "relative/path");
  // The link is given as stored, without the mark, so it names the alias; executablePath goes on
  // through the alias to the real file. A relative target is returned here unchanged, though
  // executablePath refuses it.
  EXPECT_EQ(ProcFs::executableLink(folder / "proc", 7), alias);
  EXPECT_EQ(ProcFs::executablePath(folder / "proc", 7), program);
  EXPECT_EQ(ProcFs::executableLink(folder / "proc", 12), "relative/path");
  EXPECT_FALSE(ProcFs::executableLink(folder / "proc", 8));
}

TEST(ProcFsTests, AnUnreadableListingFailsWhileAnEmptyOneHasNoProcesses) {
  testing::TemporaryDirectory folder;
  folder.writeFile("proc/version", "not a process\n");
  const auto empty = ProcFs::processIdentifiers(folder / "proc");
  // A folder without process entries is a success that holds an empty list. A missing root, or one
  // that is a plain file, is a failure, so a caller can tell "no processes" from "could not look".
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(ProcFs::processIdentifiers(folder / "missing"));
  EXPECT_FALSE(ProcFs::processIdentifiers(folder / "proc/version"));
}

TEST(ProcFsTests, TheOwnerIsTheOwnerOfTheProcessEntry) {
  testing::TemporaryDirectory folder;
  folder.makeFolder("proc/5");
  EXPECT_EQ(ProcFs::owner(folder / "proc", 5), ::geteuid());
  EXPECT_FALSE(ProcFs::owner(folder / "proc", 6));
  // Giving an entry to another user takes root's rights, so the case of a foreign owner runs just
  // for root. Otherwise the entry belongs to the user who runs the test.
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown((folder / "proc/5").c_str(), 65534, 65534), 0);
    EXPECT_EQ(ProcFs::owner(folder / "proc", 5), 65534u);
  }
}

TEST(ProcFsTests, StatFieldsAreCountedFromTheLastParenthesis) {
  struct Case {
    std::string stat;
    std::optional<std::int32_t> parent;
  };
  // In "42 (a) b) S (c) R 9 1" the last parenthesis closes "(c)", so R is the state and 9 the
  // parent. Parent 0 is valid; a negative number or one with trailing letters is not.
  for (const auto& [stat, parent] : std::vector<Case>{
           {"42 (sleep) S 7 42 42 0 -1", 7},
           {"42 (a) b) S (c) R 9 1", 9},  // a command name holding ") S ("
           {"1 (init) S 0 1 1", 0},
           {"42 (tab)\tS\t8\t1\n", 8},
           {"42 (x) S", std::nullopt},
           {"42 (x) S -3 1", std::nullopt},
           {"42 (x) S 7x 1", std::nullopt},
           {"no parenthesis 7", std::nullopt},
           {"x (y) S 7", std::nullopt},  // no process id
       }) {
    EXPECT_EQ(ProcFs::parseParentProcessIdentifier(stat), parent) << stat;
  }

  // The command reaches from the first opening to the last closing parenthesis, and the fields
  // begin with the state after it. The fields are string views, which own no text; the literal
  // passed in lives as long as the program.
  const std::optional<ProcFs::StatLine> line = ProcFs::parseStatLine(" 77 (a) b) (c) R 1 2\n");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->pid, 77);
  EXPECT_EQ(line->command, "a) b) (c");
  EXPECT_EQ(line->fields, (std::vector<std::string_view>{"R", "1", "2"}));
  // Both parentheses are present, but the closing one comes first and so encloses no command.
  EXPECT_FALSE(ProcFs::parseStatLine("77 a) (b"));
}

TEST(ProcFsTests, KernelThreadsAndNamespaceIdentifiersAreReadFromTheirFields) {
  const std::string tail = " 0 0 0 0 0 0 0 0 0 0\n";
  // The answer is read from the flags, the seventh field after the command. A line that ends
  // before that field, or has a word there, gives nullopt rather than false, so "unknown" stays
  // apart from "not a kernel thread".
  for (const auto& [stat, kernelThread] : std::vector<std::pair<std::string, std::optional<bool>>>{
           {"2 (kthreadd) S 0 0 0 0 -1 2129984" + tail, true},
           {"87 (kworker/3:1-events) I 2 0 0 0 -1 69238880" + tail, true},
           {"4242 (firefox-esr) S 1 4242 4242 0 -1 4194560" + tail, false},
           {"4242 (a) b) S 1 4242 4242 0 -1 4194560" + tail, false},
           {"4242 (x) S 1 4242 4242 0", std::nullopt},
           {"4242 (x) S 1 4242 4242 0 -1 lots", std::nullopt},
       }) {
    EXPECT_EQ(ProcFs::parseIsKernelThread(stat), kernelThread) << stat;
  }
  // NSpid lists the ids from the outer namespace inwards: 7001 outside, 2 inside. One bad entry
  // empties the whole list instead of leaving the part before it, and a status without the line
  // gives an empty list too.
  for (const auto& [status, pids] : std::vector<std::pair<std::string, std::vector<std::int32_t>>>{
           {"Name:\tfirefox\nNSpid:\t7001\t2\nNSpgid:\t7001\t2\n", {7001, 2}},
           {"NSpid:\t4242\n", {4242}},
           {"NSpid:\t7001\t12\t2\n", {7001, 12, 2}},
           {"Name:\told kernel\nPid:\t9\n", {}},
           {"NSpid:\t7001\tx\n", {}},
           {"NSpid:\t0\n", {}},
       }) {
    EXPECT_EQ(ProcFs::parseNamespaceIdentifiers(status), pids) << status;
  }
}

TEST(ProcFsTests, ReadsThisProcessFromTheMachine) {
  const std::int32_t self = ::getpid();
  const auto pids = ProcFs::processIdentifiers("/proc");
  ASSERT_TRUE(pids);
  // A binary search works on sorted input, so this check relies on the ascending order of the
  // listing.
  EXPECT_TRUE(std::binary_search(pids->begin(), pids->end(), self));
  EXPECT_EQ(ProcFs::owner("/proc", self), ::geteuid());
  EXPECT_EQ(ProcFs::parentProcessIdentifier("/proc", self), ::getppid());
  EXPECT_EQ(ProcFs::userIds("/proc", self), (ProcFs::UserIds{::getuid(), ::geteuid()}));
  EXPECT_TRUE(ProcFs::executablePath("/proc", self));
  const Result<std::string> stat = FileSystem::readFile("/proc/self/stat");
  ASSERT_TRUE(stat);
  // The comparison with false also fails for an empty optional, so the line of a real kernel must
  // have been understood.
  EXPECT_EQ(ProcFs::parseIsKernelThread(*stat), false);
}

}  // namespace
}  // namespace corvane

// What running programs hold: parsed from /proc text, and read from the real /proc with helper
// processes that hold a file open, work in a folder and run a program copied into a folder.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <CleanupKit/Guards/ProcessHoldings.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "GuardTestSupport.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;

// Each parser takes one piece of /proc text and gives the file path in it, or null where the text
// names no file. Null must not be confused with a path, or labels such as [heap] would count as
// held files.
TEST(ProcessHoldingsTests, MapsLinesAndLinksNameOnlyFiles) {
  struct Case {
    std::string_view line;
    std::optional<std::string_view> path;
  };
  // The path is whatever follows the fifth field, the inode, so spaces inside it are kept while
  // the padding before it and a " (deleted)" suffix are dropped: "42   /tmp/build dir/lib x.so
  // (deleted)" gives "/tmp/build dir/lib x.so". A line that is cut short gives null.
  const Case maps[] = {
      {"7f1c2a000000-7f1c2a022000 r--p 00000000 fe:01 1048602                    "
       "/usr/lib/x86_64-linux-gnu/libc.so.6",
       "/usr/lib/x86_64-linux-gnu/libc.so.6"},
      {"7f1c2a000000-7f1c2a022000 r--p 00000000 fe:01 42   /tmp/build dir/lib x.so (deleted)",
       "/tmp/build dir/lib x.so"},
      {"55d0a0000000-55d0a0021000 rw-p 00000000 00:00 0                          [heap]",
       std::nullopt},
      {"7ffd5c000000-7ffd5c021000 rw-p 00000000 00:00 0", std::nullopt},
      {"7f1c2a000000-7f1c2a022000 r--p 00000000", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& test : maps) {
    EXPECT_EQ(ProcessHoldings::mappedPath(test.line), test.path) << test.line;
  }
  // The header has a word in the path column, too, and must not be read as a socket.
  const std::string header = "Num       RefCount Protocol Flags    Type St Inode Path";
  EXPECT_EQ(ProcessHoldings::socketPath(header), std::nullopt);
  EXPECT_EQ(ProcessHoldings::socketPath(
                "00000000f952f1fb: 00000002 00000000 00010000 0001 01 31046 /tmp/ssh-XB12/agent.9"),
            "/tmp/ssh-XB12/agent.9");
  // Seven fields come before the path. The space within it belongs to the name, the two at the end
  // do not.
  EXPECT_EQ(ProcessHoldings::socketPath(
                "00000000f952f1fb: 00000002 00000000 00010000 0001 01 31046 /tmp/my dir/s  "),
            "/tmp/my dir/s");
  EXPECT_EQ(
      ProcessHoldings::socketPath("00000000f952f1fb: 00000003 00000000 00000000 0001 03  4262"),
      std::nullopt);
  // A leading @ marks a socket in Linux's abstract namespace, which has no file, however much the
  // rest looks like a path.
  EXPECT_EQ(ProcessHoldings::socketPath(
                "00000000f952f1fb: 00000002 00000000 00010000 0001 01 31046 @/tmp/.X11-unix/X0"),
            std::nullopt);
  EXPECT_EQ(ProcessHoldings::linkedPath("/tmp/x (deleted)"), "/tmp/x");
  // The suffix counts only with a space before it; here "(deleted)" is the file's whole name.
  EXPECT_EQ(ProcessHoldings::linkedPath("/tmp/(deleted)"), "/tmp/(deleted)");
  EXPECT_EQ(ProcessHoldings::linkedPath("socket:[81342]"), std::nullopt);
  EXPECT_EQ(ProcessHoldings::linkedPath("anon_inode:[eventfd]"), std::nullopt);
}

TEST(ProcessHoldingsTests, AFolderIsHeldByWhatLiesInsideIt) {
  // Out of order and with a duplicate, neither of which may change an answer.
  const ProcessHoldings holdings({"/tmp/b/c/file", "/tmp/a", "/tmp/b/c/file"});
  struct Case {
    std::string_view path;
    bool held;
  };
  // Paths match by whole components, at the path itself or below it. "/tmp/b/c/f" begins the text
  // of "/tmp/b/c/file" but is another file, and "/tmp/a/x" lies below something held without being
  // held itself.
  const Case cases[] = {
      {"/tmp/a", true},      {"/tmp/b", true},   {"/tmp/b/c", true},  {"/tmp/b/c/file", true},
      {"/tmp", true},        {"/", true},        {"/tmp/a/x", false}, {"/tmp/b-c", false},
      {"/tmp/b/c/f", false}, {"/tmp/ab", false}, {"/var/tmp", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(holdings.holdsAnythingIn(test.path), test.held) << test.path;
  }
  EXPECT_FALSE(ProcessHoldings({}).holdsAnythingIn("/"));
}

TEST(ProcessHoldingsTests, ReadsOpenFilesWorkingFoldersAndMappedPrograms) {
  const TemporaryDirectory root;
  const std::string watched = root.makeFolder("watched");
  const std::string open = root.writeFile("watched/open/data.bin", "x");
  const std::string work = root.makeFolder("watched/work");
  root.writeFile("watched/idle/data.bin", "x");
  const std::string outside = root.writeFile("outside/data.bin", "x");

  // Kept in variables up to the reading, as a process has its entry in /proc only while it exists.
  std::optional<HelperProcess> holder = holdOpen(open);
  std::optional<HelperProcess> worker = workIn(work);
  std::optional<HelperProcess> mapper = runCopyOfSleep(root / "watched/bin/sleep");
  std::optional<HelperProcess> outsider = holdOpen(outside);
  ASSERT_TRUE(holder && worker && mapper && outsider);
  // A socket bound deep in a session folder, which an open descriptor names only by number.
  const std::string socketPath = root.makeFolder("watched/session/deep") + "/agent.sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy below adds no terminator. With the length strictly smaller than the array, at least
  // one byte of the zeroed address remains to end the path.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding alone puts the path into the table of Unix sockets, without listening. The descriptor
  // stays open until the table has been read.
  const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

  const std::optional<ProcessHoldings> holdings = ProcessHoldings::read("/proc", {watched});
  ASSERT_TRUE(holdings);
  EXPECT_TRUE(holdings->holdsAnythingIn(root / "watched/open")) << "an open file";
  EXPECT_TRUE(holdings->holdsAnythingIn(work)) << "a working folder";
  EXPECT_TRUE(holdings->holdsAnythingIn(root / "watched/bin")) << "a mapped program";
  EXPECT_TRUE(holdings->holdsAnythingIn(root / "watched/session")) << "a bound socket";
  EXPECT_FALSE(holdings->holdsAnythingIn(root / "watched/idle"));
  // The outsider really has this file open, so a false answer comes from the filter and not from a
  // lack of holders.
  EXPECT_FALSE(holdings->holdsAnythingIn(root / "outside")) << "only the watched folders count";

  // Null instead of empty holdings, so that a caller can tell an unreadable table from one where
  // nothing is held.
  EXPECT_FALSE(ProcessHoldings::read(root / "no-proc", {watched})) << "no process table";
}

}  // namespace
}  // namespace corvane

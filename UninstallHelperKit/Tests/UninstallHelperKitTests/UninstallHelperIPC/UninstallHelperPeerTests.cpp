/*
 * Checks how the process at the other end of a helper socket is identified: verify takes a socket
 * and the expected program and returns either the peer's ids and start time or a failure code.
 * Both ends of the pair belong to this test process, so its own pid and program are the right
 * answer. Cases that need another answer hand verify a made-up process folder, whose stat file the
 * test writes, leaves out or swaps halfway.
 */
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <PlatformKit/ProcFs.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperIPC/UninstallHelperPeer.hpp>

#include "SocketPair.hpp"

namespace corvane {
namespace {

using testing::SocketPair;

const std::string thisProgram = ProcFs::executablePath("/proc", ::getpid()).value_or("");

// A stat line of this process with the start time `start`.
std::string statLine(std::uint64_t start) {
  // The name in brackets holds a space and brackets of its own, so a parser that stops at the
  // first closing bracket would take the wrong fields. Fields 4 to 21 are filled with 1, which
  // puts `start` in field 22.
  std::string line = std::to_string(::getpid()) + " (tests (x)) S";
  for (int field = 4; field < 22; ++field) {
    line += " 1";
  }
  return line + " " + std::to_string(start) + " 0 0\n";
}

// A /proc of one process, this one, running `program`.
struct ProcFixture {
  testing::TemporaryDirectory root;
  // Members are initialised in this order: the root has to exist before the pid's folder is made
  // in it, and that folder before the constructor adds the exe link.
  std::string process = root.makeFolder(std::to_string(::getpid()));
  explicit ProcFixture(const std::string& program) {
    root.makeLink(std::to_string(::getpid()) + "/exe", program);
  }
};

std::string codeOf(const Expected<UninstallHelperPeer, UninstallHelperFailure>& peer) {
  return peer ? "" : peer.error().code;
}

TEST(UninstallHelperPeerTests, ThePeerIsTheKernelsProcessWithItsStartTime) {
  const SocketPair pair;
  const auto peer = UninstallHelperPeer::verify(pair.helper.get(), thisProgram);
  ASSERT_TRUE(peer.hasValue()) << peer.error().code;
  EXPECT_EQ(peer->pid, ::getpid());
  EXPECT_EQ(peer->uid, ::geteuid());
  const std::string stat = std::string(
      std::istreambuf_iterator<char>(
          *std::make_unique<std::ifstream>("/proc/" + std::to_string(::getpid()) + "/stat")),
      std::istreambuf_iterator<char>());
  const auto line = ProcFs::parseStatLine(stat);
  ASSERT_TRUE(line.has_value());
  // The parsed fields begin with the state, field 3 of the line, so index 19 is field 22, the
  // start time.
  EXPECT_EQ(std::to_string(peer->startTime), line->fields[19]);
}

TEST(UninstallHelperPeerTests, AnotherProgramOrAnUnreadableProcessIsRefused) {
  const SocketPair pair;
  {
    // Only the exe link is wrong here; the stat line is well formed, so the refusal comes from the
    // program comparison.
    const ProcFixture proc("/bin/sh");
    proc.root.writeFile(std::to_string(::getpid()) + "/stat", statLine(77));
    EXPECT_EQ(codeOf(UninstallHelperPeer::verify(pair.helper.get(), thisProgram, proc.root.path())),
              "uninstall_helper_signature_invalid");
  }
  {
    const ProcFixture proc(thisProgram);
    proc.root.writeFile(std::to_string(::getpid()) + "/stat", statLine(77));
    const auto peer = UninstallHelperPeer::verify(pair.helper.get(), thisProgram, proc.root.path());
    ASSERT_TRUE(peer.hasValue());
    EXPECT_EQ(peer->startTime, 77u);
  }
  {
    const ProcFixture withoutStat(thisProgram);
    EXPECT_EQ(codeOf(UninstallHelperPeer::verify(pair.helper.get(), thisProgram,
                                                 withoutStat.root.path())),
              "uninstall_helper_caller_invalid");
  }
  {
    const ProcFixture proc(thisProgram);
    proc.root.writeFile(std::to_string(::getpid()) + "/stat", "garbage\n");
    EXPECT_EQ(codeOf(UninstallHelperPeer::verify(pair.helper.get(), thisProgram, proc.root.path())),
              "uninstall_helper_caller_invalid");
  }
  // A descriptor that is no socket has no peer.
  const UniqueFd file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(codeOf(UninstallHelperPeer::verify(file.get(), thisProgram)),
            "uninstall_helper_caller_invalid");
}

TEST(UninstallHelperPeerTests, AProcessIdTakenOverDuringTheCheckIsRefused) {
  const SocketPair pair;
  const ProcFixture proc(thisProgram);
  const std::string stat = proc.process + "/stat";
  const std::string later = proc.process + "/stat-later";
  ASSERT_EQ(::mkfifo(stat.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(later.c_str(), 0600), 0);
  // The stat file reads one start time before the program check and another after it: once the
  // first read has opened it, the second one's pipe takes its place.
  std::thread process([&] {
    // Opening a pipe for writing waits for a reader, so this returns once verify has opened the
    // stat file. The rename comes before the write because the reader is then still waiting for
    // data and cannot open the path again too early.
    UniqueFd first(::open(stat.c_str(), O_WRONLY | O_CLOEXEC));
    EXPECT_EQ(::rename(later.c_str(), stat.c_str()), 0);
    const std::string before = statLine(100);
    EXPECT_EQ(::write(first.get(), before.data(), before.size()),
              static_cast<ssize_t>(before.size()));
    // Closing the only writer gives the reader its end of file, without which the first read would
    // not finish.
    first.reset();
    const UniqueFd second(::open(stat.c_str(), O_WRONLY | O_CLOEXEC));
    const std::string after = statLine(200);
    EXPECT_EQ(::write(second.get(), after.data(), after.size()),
              static_cast<ssize_t>(after.size()));
  });
  EXPECT_EQ(codeOf(UninstallHelperPeer::verify(pair.helper.get(), thisProgram, proc.root.path())),
            "uninstall_helper_caller_invalid");
  // Lets the writer finish should the check have stopped reading early.
  const UniqueFd drain(::open(stat.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  // `drain` is still open here, so a writer waiting for a reader can go on and the join can
  // return.
  process.join();
}

}  // namespace
}  // namespace corvane

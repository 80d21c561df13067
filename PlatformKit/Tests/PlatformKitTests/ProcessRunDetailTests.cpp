/*
 * Tests three inner parts of running a process: the bounded reading of an output pipe, the search
 * for descendants in a proc tree, and the stopping of a run that has no process group of its own.
 * The pipe tests fill a real pipe before they drain it, the tree test writes its own stat files,
 * and the last test starts a real shell.
 */
#include <array>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Detail/OutputDrain.hpp>
#include <PlatformKit/Detail/ProcessRun.hpp>
#include <PlatformKit/Detail/ProcessTree.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "ProcessTestSupport.hpp"

namespace corvane::Detail {
namespace {

using testing::TemporaryDirectory;

struct Pipe {
  UniqueFd readEnd;
  UniqueFd writeEnd;
};

// The read end must not block: with the writer still open, reading an emptied pipe would hang
// instead of telling the drain that nothing is ready.
Pipe nonBlockingPipe() {
  int ends[2] = {-1, -1};
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

TEST(OutputDrainTests, KeepsUpToTheLimitReadsTheRestAndTellsEndOfFileFromNothingReady) {
  Pipe pipe = nonBlockingPipe();
  ASSERT_EQ(::write(pipe.writeEnd.get(), "0123456789", 10), 10);
  ProcessRunResult::Bytes buffer;
  bool exceeded = false;
  EXPECT_EQ(drainAvailableWithSaturation(pipe.readEnd.get(), buffer, 4, exceeded),
            (DrainOutcome{.endOfFile = false, .saturated = false}));
  EXPECT_EQ(buffer, (ProcessRunResult::Bytes{'0', '1', '2', '3'}));
  EXPECT_TRUE(exceeded);

  ASSERT_EQ(::write(pipe.writeEnd.get(), "ab", 2), 2);
  pipe.writeEnd.reset();
  bool laterExceeded = false;
  // The limit counts the whole buffer, not one call: the 4 bytes kept before and "ab" make exactly
  // 6. Had the first call left "456789" in the pipe, this one would have gone past the limit.
  EXPECT_EQ(drainAvailableWithSaturation(pipe.readEnd.get(), buffer, 6, laterExceeded),
            (DrainOutcome{.endOfFile = true, .saturated = false}));
  EXPECT_EQ(buffer.size(), 6u);
  EXPECT_FALSE(laterExceeded);
}

TEST(OutputDrainTests, SixteenFullReadsInARowReportMorePossiblyWaiting) {
  Pipe pipe = nonBlockingPipe();
  // The pipe is filled with exactly as many bytes as one call may read, so the call stops at its
  // number of reads before it can find the pipe empty. The pipe must first grow to that size, as a
  // non-blocking write would otherwise stop short.
  constexpr int size = drainReadsPerCall * static_cast<int>(drainReadSize);
  ASSERT_EQ(::fcntl(pipe.writeEnd.get(), F_SETPIPE_SZ, size), size);
  const std::vector<char> payload(static_cast<std::size_t>(size), 'x');
  ASSERT_EQ(::write(pipe.writeEnd.get(), payload.data(), payload.size()), size);
  ProcessRunResult::Bytes buffer;
  bool exceeded = false;
  EXPECT_EQ(drainAvailableWithSaturation(pipe.readEnd.get(), buffer, 100, exceeded),
            (DrainOutcome{.endOfFile = false, .saturated = true}));
  EXPECT_EQ(buffer.size(), 100u);
  EXPECT_TRUE(exceeded);
}

TEST(ProcessTreeTests, DescendantsComeDeepestFirstFromAFixtureTree) {
  const TemporaryDirectory proc;
  const auto process = [&](pid_t pid, pid_t parent, const std::string& name = "p") {
    proc.writeFile(std::to_string(pid) + "/stat",
                   std::to_string(pid) + " (" + name + ") S " + std::to_string(parent) + " 0 0\n");
  };
  process(1, 0, "init");
  // This name gives the line "10 (sh) S 99 (x) S 1 0 0". Read from the first closing parenthesis,
  // process 10 would seem to have the parent 99 and go missing below process 1.
  process(10, 1, "sh) S 99 (x");
  process(11, 10);
  process(12, 11);
  process(13, 10);
  process(20, 1);
  process(30, 31);  // a torn read showing a cycle
  process(31, 30);
  proc.makeFolder("99");  // gone while being read
  proc.writeFile("self/stat", "5 (self) S 10\n");
  proc.writeFile("version", "not a process\n");
  // Children stand before their parent and siblings in ascending order: 10 has the children 11 and
  // 13, and 11 has 12, hence 12, 11, 13. The starting process itself is not part of the list.
  EXPECT_EQ(ProcessTree::descendants(10, proc.path()), (std::vector<pid_t>{12, 11, 13}));
  EXPECT_EQ(ProcessTree::descendants(1, proc.path()), (std::vector<pid_t>{12, 11, 13, 10, 20}));
  // Each of the two names the other as its parent; the search must end, and must not list the
  // process it started from.
  EXPECT_EQ(ProcessTree::descendants(30, proc.path()), (std::vector<pid_t>{31}));
  EXPECT_TRUE(ProcessTree::descendants(12, proc.path()).empty());
  EXPECT_TRUE(ProcessTree::descendants(10, proc / "missing").empty());
}

TEST(ProcessRunTests, WithoutAProcessGroupTheDescendantsAreStoppedOneByOne) {
  Expected<ProcessRun, ProcessRunnerError> run =
      ProcessRun::start(shell("sleep 60 & echo $!; wait"), std::nullopt, std::nullopt, {1024, 1024},
                        {.newProcessGroup = false, .procRoot = "/proc"});
  ASSERT_TRUE(run.hasValue());
  // The shell waits for its sleep, so the half second runs out. Without a group of its own, the
  // run cannot signal shell and sleep together; the sleep, whose id the shell printed, has to be
  // found as a descendant through /proc.
  const ProcessRunResult result = run->pollSynchronously(0.5, {});
  EXPECT_TRUE(result.timedOut);
  const pid_t grandchild = std::stoi(result.stdoutString());
  EXPECT_TRUE(testing::eventually([&] { return hasEnded(grandchild); }));
  EXPECT_NE(result.exitCode, -1);
}

}  // namespace
}  // namespace corvane::Detail

/*
 * Runs real commands through ProcessRunner and checks both what a run reports and what it leaves
 * behind. A command that starts gives a result with the captured bytes, an exit status or signal,
 * and flags for time-out, cancellation and too much output; one that cannot start gives an error.
 * Most tests use the blocking form through runShell, while the form that returns a future is tried
 * with a large output and in a test of its own. Several scripts hand over process ids, by which
 * the tests check that no process outlives its run.
 */
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/ProcessRunner.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "ProcessTestSupport.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryDirectory;

// Caps in bytes for stdout and stderr, 8 MiB and 1 MiB, far above what the tests that use them
// print.
const ProcessOutputLimits usualLimits(8 * 1024 * 1024, 1024 * 1024);

// A command that did not start fails the test here, and the caller gets a default result, so its
// own checks can go on without reading a value that is not there.
ProcessRunResult runShell(const std::string& script, double timeout = 20,
                          const std::function<bool()>& isCancelled = {},
                          ProcessOutputLimits limits = usualLimits) {
  ProcessRunner::Outcome outcome = ProcessRunner::runSync(shell(script), std::nullopt, std::nullopt,
                                                          timeout, limits, isCancelled);
  EXPECT_TRUE(outcome.hasValue()) << outcome.error().errorDescription();
  return outcome.hasValue() ? std::move(outcome).value() : ProcessRunResult{};
}

// A command never waits for input, and one that finishes normally leaves nothing of its group
// running behind it.
TEST(ProcessRunnerTests, InputIsEmptyAndAFinishedCommandLeavesNoBackgroundJob) {
  // The shell's read gives status 1 at the end of input. Were the input left open, it would wait
  // until the five seconds ran out.
  const ProcessRunResult asked = runShell("read line; echo \"read:$?\"", 5);
  EXPECT_FALSE(asked.timedOut);
  EXPECT_EQ(asked.stdoutString(), "read:1\n");

  // The job's output goes to /dev/null, so it does not keep the run's pipes open and the run can
  // end with the shell. The printed id then names the job that must be gone.
  const ProcessRunResult finished = runShell("sleep 300 >/dev/null 2>&1 & echo $!");
  ASSERT_EQ(finished.exitCode, 0);
  const pid_t background = std::stoi(finished.stdoutString());
  EXPECT_TRUE(testing::eventually([&] { return hasEnded(background); }, 5s)) << background;
}

TEST(ProcessRunnerTests, CapturesBothStreamsAndTheExitStatus) {
  const ProcessRunResult result = runShell("printf out; printf 'err\\n' >&2; exit 3");
  EXPECT_EQ(result.stdoutString(), "out");
  EXPECT_EQ(result.stderrString(), "err\n");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.terminationSignal, 0);
  EXPECT_FALSE(result.timedOut || result.wasCancelled || result.outputLimitExceeded);
  // A status other than 0 is enough to fail a run, even with none of the flags set.
  EXPECT_FALSE(result.succeeded());
  EXPECT_TRUE(runShell("true").succeeded());
}

TEST(ProcessRunnerTests, OutputBeyondACapKeepsExactlyTheCapAndFailsTheRun) {
  struct Case {
    std::string script;
    ProcessOutputLimits limits;
    std::size_t expectedStdout;
    std::size_t expectedStderr;
    bool exceeded;
  };
  // Output past a cap is still read and dropped: head writes its 3000000 bytes and exits with 0,
  // so what fails the run is the flag, not the status. The caps hold per stream. With a cap of 0,
  // one byte is too much, but silence is fine.
  for (const auto& [script, limits, expectedStdout, expectedStderr, exceeded] : std::vector<Case>{
           {"head -c 3000000 /dev/zero", {1000, 10}, 1000, 0, true},
           {"head -c 3000000 /dev/zero >&2", {10, 70000}, 0, 70000, true},
           {"head -c 1000 /dev/zero", {1000, 0}, 1000, 0, false},  // exactly the cap
           {"printf x", {0, 0}, 0, 0, true},
           {"printf x >&2", {-5, -5}, 0, 0, true},  // negative caps count as 0
           {"true", {0, 0}, 0, 0, false},
       }) {
    const ProcessRunResult result = runShell(script, 20, {}, limits);
    EXPECT_EQ(result.stdout.size(), expectedStdout) << script;
    EXPECT_EQ(result.stderr.size(), expectedStderr) << script;
    EXPECT_EQ(result.outputLimitExceeded, exceeded) << script;
    EXPECT_EQ(result.exitCode, 0) << script;
    EXPECT_EQ(result.succeeded(), !exceeded) << script;
  }
}

TEST(ProcessRunnerTests, AChattyCommandIsDrainedWithoutWaitingOutThePolls) {
  // 64 MiB through a 64 KiB pipe: a runner that let each poll wait out its period would need far
  // longer than the time-out.
  const std::string script = "head -c 67108864 /dev/zero";
  // Those 64 MiB fill the pipe 1024 times, which leaves about 29 ms for each filling within the 30
  // seconds.
  const ProcessRunResult blocking = runShell(script, 30, {}, {1024, 1024});
  EXPECT_FALSE(blocking.timedOut);
  EXPECT_EQ(blocking.exitCode, 0);
  const ProcessRunner::Outcome task =
      ProcessRunner::run(shell(script), std::nullopt, std::nullopt, 30, {1024, 1024}).get();
  ASSERT_TRUE(task.hasValue());
  EXPECT_FALSE(task->timedOut);
  EXPECT_EQ(task->exitCode, 0);
}

TEST(ProcessRunnerTests, OutputIsKeptAsBytesAndDecodedOnlyWhenValidUtf8) {
  // The octal escapes are the bytes 0xff and 0xfe, which never occur in UTF-8. Decoding is refused
  // for the whole stream, so even the readable "ok" is missing from the string; the raw bytes
  // still hold it.
  const ProcessRunResult result = runShell("printf '\\377\\376ok'; printf '应用' >&2");
  EXPECT_EQ(result.stdout, (ProcessRunResult::Bytes{0xff, 0xfe, 'o', 'k'}));
  EXPECT_EQ(result.stdoutString(), "");
  EXPECT_EQ(result.stderrString(), "应用");
}

TEST(ProcessRunnerTests, AGivenEnvironmentReplacesTheInheritedOneExactly) {
  const auto environmentOf = [](const std::optional<ProcessRunner::Environment>& environment) {
    return ProcessRunner::runSync({"/usr/bin/env"}, environment, std::nullopt, 20, usualLimits)
        ->stdoutString();
  };
  // The variables come out in the order of their names, although ONLY is given first.
  EXPECT_EQ(environmentOf(ProcessRunner::Environment{{"ONLY", "1"}, {"B", "two words"}}),
            "B=two words\nONLY=1\n");
  EXPECT_EQ(environmentOf(ProcessRunner::Environment{}), "");
  // An empty environment and none at all differ: the first leaves the command without variables,
  // the second passes on those of the test process. This check therefore needs HOME to be set
  // where the tests run.
  EXPECT_THAT(environmentOf(std::nullopt), ::testing::HasSubstr("HOME="));
}

TEST(ProcessRunnerTests, RunsInTheGivenFolder) {
  const TemporaryDirectory folder;
  // With -P, pwd prints the path with its links resolved, so the comparison holds as long as the
  // temporary folder's path contains no symbolic link.
  const ProcessRunner::Outcome outcome =
      ProcessRunner::runSync({"/bin/pwd", "-P"}, std::nullopt, folder.path(), 20, usualLimits);
  ASSERT_TRUE(outcome.hasValue());
  EXPECT_EQ(outcome->stdoutString(), folder.path() + "\n");
}

TEST(ProcessRunnerTests, CommandsThatCannotStartAreTheOnlyErrors) {
  const TemporaryDirectory folder;
  // Mode 0644 has no execute bit, so the file exists but cannot be started.
  const std::string notExecutable = folder.writeFile("script.sh", "#!/bin/sh\n", 0644);
  struct Case {
    std::vector<std::string> command;
    std::optional<std::string> currentDirectory;
    ProcessRunnerError::Kind kind;
  };
  // An empty program name counts as an empty command, even with arguments after it. A missing
  // working folder is a launch failure, although the program itself exists.
  for (const auto& [command, currentDirectory, kind] : std::vector<Case>{
           {{}, std::nullopt, ProcessRunnerError::Kind::emptyCommand},
           {{"", "-c", "true"}, std::nullopt, ProcessRunnerError::Kind::emptyCommand},
           {{folder / "missing"}, std::nullopt, ProcessRunnerError::Kind::launchFailed},
           {{notExecutable}, std::nullopt, ProcessRunnerError::Kind::launchFailed},
           {{"/bin/true"}, folder / "no-such-folder", ProcessRunnerError::Kind::launchFailed},
       }) {
    const ProcessRunner::Outcome outcome =
        ProcessRunner::runSync(command, std::nullopt, currentDirectory, 20, usualLimits);
    ASSERT_FALSE(outcome.hasValue()) << ::testing::PrintToString(command);
    EXPECT_EQ(outcome.error().kind, kind) << ::testing::PrintToString(command);
  }
  EXPECT_EQ(ProcessRunnerError::emptyCommand().errorDescription(), "没有可执行命令");
  const ProcessRunner::Outcome missing =
      ProcessRunner::runSync({folder / "missing"}, std::nullopt, std::nullopt, 20, usualLimits);
  EXPECT_EQ(missing.error().errorDescription(),
            "无法启动子进程：" + folder / "missing" + ": No such file or directory");
}

TEST(ProcessRunnerTests, ADeathBySignalIsNeverMistakenForAnExitStatus) {
  // The shell sends SIGHUP to itself. With SIGHUP being 1, the exit code is 128 + 1 = 129, the
  // value a shell would report; the bare signal number would look like "exit 1". The separate
  // signal field also tells this death from a plain "exit 129".
  const ProcessRunResult result = runShell("kill -HUP $$");
  EXPECT_EQ(result.terminationSignal, SIGHUP);
  EXPECT_EQ(result.exitCode, 128 + SIGHUP);
  EXPECT_NE(result.exitCode, 1);
  EXPECT_FALSE(result.succeeded());
  EXPECT_NE(result, runShell("exit 1"));
}

TEST(ProcessRunnerTests, AProgramThatIgnoresTerminateIsKilledHalfASecondLater) {
  const auto started = std::chrono::steady_clock::now();
  // An ignored signal stays ignored across exec, so the sleep ignores it too.
  const ProcessRunResult result = runShell("trap '' TERM; printf ready; sleep 60", 0.3);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(result.timedOut);
  EXPECT_FALSE(result.wasCancelled);
  EXPECT_EQ(result.terminationSignal, SIGKILL);
  // The word is printed after the trap is set, so seeing it shows that SIGTERM was already ignored
  // when the time ran out.
  EXPECT_EQ(result.stdoutString(), "ready");
  // The two waits add up to 0.3 + 0.5 = 0.8 seconds; the bound leaves 50 ms for imprecise timing.
  EXPECT_GE(elapsed, 750ms);  // the time-out plus the whole half second before SIGKILL
  EXPECT_LT(elapsed, 30s);
}

TEST(ProcessRunnerTests, ABackgroundChildHoldingTheOutputOpenRunsIntoTheTimeOutAndDiesWithIt) {
  // The sleep inherits the shell's stdout, so the pipe reaches no end of file when the shell
  // exits. The run waits on until the time-out, which is how timedOut and an exit code of 0 come
  // together.
  const ProcessRunResult result = runShell("sleep 60 & echo $!", 0.5);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);  // the main process's real status
  EXPECT_EQ(result.terminationSignal, 0);
  const pid_t grandchild = std::stoi(result.stdoutString());
  EXPECT_TRUE(testing::eventually([&] { return hasEnded(grandchild); }));
}

// A daemon leaves the command's process group for a session of its own, out of reach of the
// group's signals; it ends with the run all the same, whether its parent is still there or not.
TEST(ProcessRunnerTests, DescendantsInASessionOfTheirOwnEndWithTheRun) {
  const TemporaryDirectory folder;
  const std::string pidFile = folder / "daemon.pid";
  // The inner shell writes its own id and then becomes the sleep through exec, which keeps the id,
  // so the file names the process to look for. Its streams go to /dev/null so that it does not
  // hold the run's output open.
  const std::string daemon =
      "setsid sh -c 'echo $$ > " + pidFile + "; exec sleep 300' </dev/null >/dev/null 2>&1 & ";
  // The loop in the second script ends when the file has content, so the shell cannot exit before
  // the daemon has left its id.
  const struct {
    const char* name;
    std::string script;
    double timeout;
    bool timedOut;
  } cases[] = {
      {"a run that times out while the daemon's parent waits", daemon + "wait", 0.5, true},
      {"a run that completes after the daemon's parent has gone",
       daemon + "while [ ! -s " + pidFile + " ]; do sleep 0.01; done", 20, false},
  };
  // The file is removed before each run: an id left by the first case would end the second
  // script's loop at once and be taken for the new daemon's.
  for (const auto& testCase : cases) {
    ::unlink(pidFile.c_str());
    const ProcessRunResult result = runShell(testCase.script, testCase.timeout);
    EXPECT_EQ(result.timedOut, testCase.timedOut) << testCase.name;
    const Result<std::string> written = FileSystem::readFile(pidFile);
    ASSERT_TRUE(written && !written->empty()) << testCase.name;
    const pid_t pid = std::stoi(*written);
    // Asked without eventually, because the daemon must already be over when the run returns.
    EXPECT_TRUE(hasEnded(pid)) << testCase.name;
    // After a failed check the daemon is killed here, or it would sleep on for up to 300 seconds.
    if (!hasEnded(pid)) {
      ::kill(pid, SIGKILL);
    }
  }
}

TEST(ProcessRunnerTests, TimeOutOfZeroOrLessStopsTheCommandAfterOnePoll) {
  // Comparisons with NaN are false, so a plain "is the deadline past" could stay false for the
  // whole sleep; NaN has to count as out of time, like 0 and -3. The sleep does not ignore
  // SIGTERM, so no SIGKILL is needed.
  for (const double timeout : {0.0, -3.0, std::nan("")}) {
    const ProcessRunResult result = runShell("sleep 60", timeout);
    EXPECT_TRUE(result.timedOut) << timeout;
    EXPECT_FALSE(result.wasCancelled) << timeout;
    EXPECT_EQ(result.terminationSignal, SIGTERM) << timeout;
  }
}

TEST(ProcessRunnerTests, CancellationIsAskedOncePerPollAndWinsOverADeadlineDueTogether) {
  int polls = 0;
  // The third call answers true, and the count must stay at 3: after that answer the question is
  // not asked again while the command is being stopped.
  const ProcessRunResult cancelledLater = runShell("sleep 60", 60, [&] { return ++polls == 3; });
  EXPECT_TRUE(cancelledLater.wasCancelled);
  EXPECT_FALSE(cancelledLater.timedOut);
  EXPECT_EQ(polls, 3);

  // Already cancelled and already out of time: the command still starts, and is cancelled.
  const ProcessRunResult both = runShell("sleep 60", 0, [] { return true; });
  EXPECT_TRUE(both.wasCancelled);
  EXPECT_FALSE(both.timedOut);
  EXPECT_FALSE(both.succeeded());

  // A command that is over before the first poll still counts as cancelled when the stop came
  // first, however fast it ran.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Whether the command ends before the first poll is a matter of timing, so many attempts give
    // both orders a chance to occur.
    const ProcessRunResult quick = runShell("exit 0", 20, [] { return true; });
    ASSERT_TRUE(quick.wasCancelled) << attempt;
    ASSERT_FALSE(quick.succeeded()) << attempt;
  }
}

TEST(ProcessRunnerTests, TheTaskFormCompletesTimesOutAndStopsOnCancellation) {
  // A future gives up its outcome once, so the helper takes it by value and callers move a named
  // one in.
  const auto outcomeOf = [](std::future<ProcessRunner::Outcome> future) {
    ProcessRunner::Outcome outcome = future.get();
    EXPECT_TRUE(outcome.hasValue());
    return outcome.hasValue() ? std::move(outcome).value() : ProcessRunResult{};
  };
  const ProcessRunResult completed = outcomeOf(
      ProcessRunner::run(shell("printf hi"), std::nullopt, std::nullopt, 20, usualLimits));
  EXPECT_TRUE(completed.succeeded());
  EXPECT_EQ(completed.stdoutString(), "hi");

  const ProcessRunResult timedOut = outcomeOf(
      ProcessRunner::run(shell("sleep 60"), std::nullopt, std::nullopt, 0.2, usualLimits));
  EXPECT_TRUE(timedOut.timedOut);
  EXPECT_FALSE(timedOut.wasCancelled);

  CancellationSource source;
  // The stop may arrive before or after the command has started. Both ways must end in a cancelled
  // result, not in an error.
  std::future<ProcessRunner::Outcome> pending = ProcessRunner::run(
      shell("sleep 60"), std::nullopt, std::nullopt, 60, usualLimits, source.get_token());
  source.request_stop();
  const ProcessRunResult cancelled = outcomeOf(std::move(pending));
  EXPECT_TRUE(cancelled.wasCancelled);
  EXPECT_FALSE(cancelled.timedOut);
  EXPECT_EQ(cancelled.terminationSignal, SIGTERM);

  // A failure to launch travels inside the outcome, so get returns it instead of throwing.
  const ProcessRunner::Outcome failed =
      ProcessRunner::run({}, std::nullopt, std::nullopt, 20, usualLimits).get();
  ASSERT_FALSE(failed.hasValue());
  EXPECT_EQ(failed.error(), ProcessRunnerError::emptyCommand());
}

}  // namespace
}  // namespace corvane

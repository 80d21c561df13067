// Long-lived children: a terminate request that does not wait, a release that lets the child
// outlive its owner, a child whose descendants end with it, and the environment a child is given.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/ScopedEnvironment.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The braces fill the spawn options by position, in the order that the daemon test below spells
// out by name; the final `true` is endDescendantsWithIt.
ChildProcess spawnShell(const std::string& script,
                        const std::optional<std::map<std::string, std::string>>& environment = {}) {
  const std::vector<std::string> command = {"/bin/sh", "-c", script};
  const std::optional<std::string> folder;
  UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  auto child = ChildProcess::spawn({command, environment, folder, null.get(), null.get(), true});
  EXPECT_TRUE(child.hasValue());
  return std::move(*child);
}

TEST(ChildProcessTests, TerminateAsksWithoutWaiting) {
  // A shell runs its trap only after the foreground command has finished, so the short sleeps let
  // the exit follow the signal within about 50 ms.
  ChildProcess child = spawnShell("trap 'exit 7' TERM; while :; do sleep 0.05; done");
  ASSERT_TRUE(testing::eventually([&] { return child.isRunning(); }));
  std::this_thread::sleep_for(100ms);  // let the shell install its trap
  const auto before = std::chrono::steady_clock::now();
  child.terminate();
  // Bounds the call alone; the child's end is awaited separately by the polling below.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 50ms);
  ASSERT_TRUE(testing::eventually([&] { return !child.isRunning(); }));
  EXPECT_EQ(child.termination()->exitCode, 7) << "ended by its own TERM handler, not killed";
}

TEST(ChildProcessTests, AReleasedChildOutlivesItsOwner) {
  pid_t pid = -1;
  {
    // `exec` puts sleep in the shell's place under the same pid, so the pid checked and killed
    // below is the sleeper's own.
    ChildProcess child = spawnShell("exec sleep 30");
    // Must be read before the release, which resets the pid to -1.
    pid = child.pid();
    child.release();
    EXPECT_EQ(child.pid(), -1);
  }
  // Signal 0 delivers nothing and only asks whether the process exists. Since the owner has let
  // go, the test itself then kills and reaps the child.
  EXPECT_EQ(::kill(pid, 0), 0) << "still alive after the owner went away";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// The process `pid` has ended: gone, or a zombie.
bool hasEnded(pid_t pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (stat == nullptr) {
    return true;
  }
  char line[512] = {};
  const std::size_t length = std::fread(line, 1, sizeof line - 1, stat);
  std::fclose(stat);
  const std::string text(line, length);
  // The program name stands in parentheses and may contain blanks or a `)` itself, so the state is
  // located from the last one: in "42 (sleep) Z 1" the letter is two characters further on.
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Even an owner that dies without a word (a crash) takes along a daemon that its child started in
// a session of its own.
TEST(ChildProcessTests, ADaemonOfAChildThatEndsItsDescendantsDiesWithTheOwner) {
  const testing::TemporaryDirectory folder;
  const std::string pidFile = folder / "daemon.pid";
  const pid_t owner = ::fork();
  if (owner == 0) {
    // `setsid` takes the daemon out of the child's session and process group, so a signal to that
    // group would miss it. The pid is written to a side file and renamed, so the awaited name
    // never shows a half-written number, and `exec` keeps that pid for the sleeper. The closing
    // `wait` keeps the child itself alive.
    const std::vector<std::string> command = {
        "/bin/sh", "-c",
        "setsid sh -c 'echo $$ > " + pidFile + ".new; mv " + pidFile + ".new " + pidFile +
            "; exec sleep 300' </dev/null >/dev/null 2>&1 & wait"};
    UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    auto child = ChildProcess::spawn({.command = command,
                                      .environment = std::nullopt,
                                      .currentDirectory = std::nullopt,
                                      .outputDescriptor = null.get(),
                                      .errorDescriptor = null.get(),
                                      .endDescendantsWithIt = true});
    // Up to 500 rounds of 10 ms, about 5 s, so that the owner does not die before the daemon
    // exists.
    for (int round = 0; child && round < 500 && ::access(pidFile.c_str(), F_OK) != 0; ++round) {
      std::this_thread::sleep_for(10ms);
    }
    ::_exit(child ? 0 : 1);  // no destructor runs
  }
  int status = 0;
  ASSERT_EQ(::waitpid(owner, &status, 0), owner);
  // Status 0 says only that the spawn succeeded; that the daemon started is shown by the pid file
  // read next.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::FILE* written = std::fopen(pidFile.c_str(), "re");
  ASSERT_NE(written, nullptr);
  int daemon = -1;
  EXPECT_EQ(std::fscanf(written, "%d", &daemon), 1);
  std::fclose(written);
  // Protects the kill below: a pid of 0 or -1 would signal a whole process group or every process
  // within reach.
  ASSERT_GT(daemon, 0);
  EXPECT_TRUE(testing::eventually([&] { return hasEnded(daemon); }));
  // After a failed expectation, ends the daemon instead of leaving it asleep for the rest of its
  // 300 s.
  if (!hasEnded(daemon)) {
    ::kill(daemon, SIGKILL);
  }
}

TEST(ChildProcessTests, TheCurrentEnvironmentTakesChanges) {
  // The value holds an equals sign to show that only the first one in an entry separates name from
  // value.
  testing::ScopedEnvironment kept("CORVANE_TEST_KEPT", "a=b");
  testing::ScopedEnvironment removed("CORVANE_TEST_REMOVED", "x");
  const auto environment = ChildProcess::currentEnvironment(
      {{"CORVANE_TEST_REMOVED", std::nullopt}, {"CORVANE_TEST_SET", "1"}});
  EXPECT_EQ(environment.at("CORVANE_TEST_KEPT"), "a=b");
  EXPECT_EQ(environment.at("CORVANE_TEST_SET"), "1");
  EXPECT_FALSE(environment.contains("CORVANE_TEST_REMOVED"));

  testing::TemporaryDirectory folder;
  // `${NAME-unset}` gives "unset" only for a variable that does not exist; an empty one would
  // print nothing. "1unset" therefore proves a removal, not a blanking.
  ChildProcess child = spawnShell(
      "echo \"$CORVANE_TEST_SET${CORVANE_TEST_REMOVED-unset}\" > " + (folder / "out"), environment);
  child.waitForExit(20s);
  // The output is read only after the shell has ended, when the line is complete.
  ASSERT_FALSE(child.isRunning());
  std::FILE* file = std::fopen((folder / "out").c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
  std::fclose(file);
  EXPECT_STREQ(line, "1unset\n");
}

}  // namespace
}  // namespace corvane

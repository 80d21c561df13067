// Long-lived children: a terminate request that does not wait, a release that lets the child
// outlive its owner, and the environment a child is given.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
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
  ChildProcess child = spawnShell("trap 'exit 7' TERM; while :; do sleep 0.05; done");
  ASSERT_TRUE(testing::eventually([&] { return child.isRunning(); }));
  std::this_thread::sleep_for(100ms);  // let the shell install its trap
  const auto before = std::chrono::steady_clock::now();
  child.terminate();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 50ms);
  ASSERT_TRUE(testing::eventually([&] { return !child.isRunning(); }));
  EXPECT_EQ(child.termination()->exitCode, 7) << "ended by its own TERM handler, not killed";
}

TEST(ChildProcessTests, AReleasedChildOutlivesItsOwner) {
  pid_t pid = -1;
  {
    ChildProcess child = spawnShell("exec sleep 30");
    pid = child.pid();
    child.release();
    EXPECT_EQ(child.pid(), -1);
  }
  EXPECT_EQ(::kill(pid, 0), 0) << "still alive after the owner went away";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

TEST(ChildProcessTests, TheCurrentEnvironmentTakesChanges) {
  testing::ScopedEnvironment kept("CORVANE_TEST_KEPT", "a=b");
  testing::ScopedEnvironment removed("CORVANE_TEST_REMOVED", "x");
  const auto environment = ChildProcess::currentEnvironment(
      {{"CORVANE_TEST_REMOVED", std::nullopt}, {"CORVANE_TEST_SET", "1"}});
  EXPECT_EQ(environment.at("CORVANE_TEST_KEPT"), "a=b");
  EXPECT_EQ(environment.at("CORVANE_TEST_SET"), "1");
  EXPECT_FALSE(environment.contains("CORVANE_TEST_REMOVED"));

  testing::TemporaryDirectory folder;
  ChildProcess child = spawnShell(
      "echo \"$CORVANE_TEST_SET${CORVANE_TEST_REMOVED-unset}\" > " + (folder / "out"), environment);
  child.waitForExit(20s);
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

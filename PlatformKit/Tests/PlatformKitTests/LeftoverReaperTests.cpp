// What owners hand over when they cannot end it on the spot: objects destroyed on the reaper's
// thread in order and all gone when it finishes, children reaped once they end, a child that
// does not end never holding up the finish, and a forked copy of the process that exits.
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/LeftoverReaper.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/Eventually.hpp>

namespace corvane {
namespace {

// Records the thread and the order of its destruction.
struct Witness {
  struct Log {
    std::mutex mutex;
    std::vector<std::pair<int, std::thread::id>> destroyed;
  };
  Witness(int number, std::shared_ptr<Log> log) : number(number), log(std::move(log)) {}
  Witness(const Witness&) = delete;
  Witness& operator=(const Witness&) = delete;
  ~Witness() {
    std::lock_guard lock(log->mutex);
    log->destroyed.emplace_back(number, std::this_thread::get_id());
  }
  int number;
  std::shared_ptr<Log> log;
};

// A child of this process that runs `script` and that nothing else reaps.
pid_t unownedChild(const std::string& script) {
  const std::vector<std::string> command = {"/bin/sh", "-c", script};
  const std::optional<std::map<std::string, std::string>> environment;
  const std::optional<std::string> folder;
  UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  auto child = ChildProcess::spawn({command, environment, folder, null.get(), null.get()});
  EXPECT_TRUE(child.hasValue());
  const pid_t pid = child->pid();
  child->release();
  return pid;
}

// The shared reaper's thread of this process exists and sleeps.
bool reaperThreadWaits() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "corvane.reaper") {
      continue;
    }
    std::ifstream stat(task.path() / "stat");
    const std::string line((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
  }
  return false;
}

// Still a child of this process, zombie or not.
bool stillOurs(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST(LeftoverReaperTests, DestroysObjectsOffTheCallingThreadInOrderAndAllBeforeFinishing) {
  auto log = std::make_shared<Witness::Log>();
  LeftoverReaper reaper;
  for (int round = 0; round < 2; ++round) {  // a second round starts the thread again
    for (int number = 0; number < 3; ++number) {
      reaper.destroy(std::make_unique<Witness>(round * 3 + number, log));
    }
    reaper.finish();
  }
  ASSERT_EQ(log->destroyed.size(), 6u);
  for (std::size_t index = 0; index < log->destroyed.size(); ++index) {
    EXPECT_EQ(log->destroyed[index].first, static_cast<int>(index));
    EXPECT_NE(log->destroyed[index].second, std::this_thread::get_id());
  }
}

TEST(LeftoverReaperTests, AnObjectDestroyedThereMayHandOverMore) {
  auto log = std::make_shared<Witness::Log>();
  LeftoverReaper reaper;
  struct Chain {
    Chain(LeftoverReaper& reaper, std::shared_ptr<Witness::Log> log)
        : reaper(reaper), log(std::move(log)) {}
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain() { reaper.destroy(std::make_unique<Witness>(1, log)); }
    LeftoverReaper& reaper;
    std::shared_ptr<Witness::Log> log;
  };
  reaper.destroy(std::make_unique<Chain>(reaper, log));
  reaper.finish();
  ASSERT_EQ(log->destroyed.size(), 1u) << "what a destroyed object handed over is gone too";
}

TEST(LeftoverReaperTests, ReapsAChildOnceItEnds) {
  LeftoverReaper reaper;
  const pid_t child = unownedChild("sleep 0.5");
  reaper.reap(child);
  EXPECT_TRUE(stillOurs(child));
  ASSERT_TRUE(testing::eventually([&] { return reaper.waitingChildren() == 0; }));
  EXPECT_FALSE(stillOurs(child)) << "reaped, no zombie left";
}

TEST(LeftoverReaperTests, FinishingGivesUpAChildThatStillRuns) {
  const pid_t child = unownedChild("exec sleep 30");
  {
    LeftoverReaper reaper;
    reaper.reap(child);
    reaper.finish();  // returns at once: the child is looked at, not waited for
    EXPECT_EQ(reaper.waitingChildren(), 1u);
  }
  EXPECT_EQ(::kill(child, 0), 0) << "left running";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST(LeftoverReaperTests, AKilledChildThatOutlivesItsOwnerIsReaped) {
  pid_t pid = -1;
  {
    const std::vector<std::string> command = {"/bin/sh", "-c", "exec sleep 30"};
    const std::optional<std::map<std::string, std::string>> environment;
    const std::optional<std::string> folder;
    UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    auto child = ChildProcess::spawn({command, environment, folder, null.get(), null.get()});
    ASSERT_TRUE(child.hasValue());
    pid = child->pid();
  }
  // Killed by its owner, reaped by it or, when it was slow to die, by the shared reaper.
  EXPECT_TRUE(testing::eventually([&] { return !stillOurs(pid); }));
}

// A child forked without exec (a test bus's watcher) inherits the shared reaper without its
// thread; its exit must not wait for that thread.
TEST(LeftoverReaperTests, AForkedChildExitsWithoutWaitingForTheParentsReaperThread) {
  LeftoverReaper::shared().destroy(std::make_shared<int>(0));
  // Forked while the shared thread waits for more, as it does nearly all the time.
  ASSERT_TRUE(testing::eventually([] { return reaperThreadWaits(); }));
  const pid_t child = ::fork();
  if (child == 0) {
    std::exit(0);  // runs the destructors of the statics it inherited
  }
  ASSERT_GT(child, 0);
  int status = -1;
  const bool ended =
      testing::eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ASSERT_TRUE(ended) << "the child hung in its exit";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace corvane

/*
 * Checks that a process descriptor goes on standing for the process it was opened for, even after
 * that process has been reaped. The tests fork children, open them by id, and then signal and
 * query them through the descriptor; signal answers 0 or an errno value.
 */
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <PlatformKit/ProcessDescriptor.hpp>
#include <TestSupport/Eventually.hpp>

namespace corvane {
namespace {

// A child that waits to be signalled; reaped when the object goes.
struct WaitingChild {
  // The fork happens in this initializer, so the child runs the constructor body as well, with pid
  // 0. It must leave through _exit there, or it would go on as a second copy of the test.
  pid_t pid = ::fork();
  WaitingChild() {
    if (pid == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~WaitingChild() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

TEST(ProcessDescriptorTests, ASignalReachesTheHeldProcessAndItsEndCanBeRead) {
  const WaitingChild child;
  const UniqueFd process = ProcessDescriptor::open(child.pid);
  ASSERT_TRUE(process);
  EXPECT_FALSE(ProcessDescriptor::hasEnded(process));
  EXPECT_EQ(ProcessDescriptor::signal(process, SIGTERM), 0);
  EXPECT_TRUE(testing::eventually([&] { return ProcessDescriptor::hasEnded(process); }));
}

TEST(ProcessDescriptorTests, AReapedProcessIsNeverSignalledThroughItsOldDescriptor) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(0);
  }
  // The descriptor is opened before waitpid: until then the id stays taken, even if the child has
  // already exited.
  const UniqueFd process = ProcessDescriptor::open(pid);
  ASSERT_TRUE(process);
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  EXPECT_TRUE(ProcessDescriptor::hasEnded(process));
  EXPECT_EQ(ProcessDescriptor::signal(process, SIGTERM), ESRCH);
}

TEST(ProcessDescriptorTests, NoDescriptorForInvalidProcesses) {
  EXPECT_FALSE(ProcessDescriptor::open(0));
  EXPECT_FALSE(ProcessDescriptor::open(-1));
  const UniqueFd none;
  EXPECT_TRUE(ProcessDescriptor::hasEnded(none));
  EXPECT_EQ(ProcessDescriptor::signal(none, SIGTERM), EBADF);
}

}  // namespace
}  // namespace corvane

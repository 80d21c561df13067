// The health page quits a real application: a fixture bundle Foo.app whose program is the monitor's
// fixture process, found through this machine's /proc, confirmed, asked to quit with SIGTERM, and
// scanned again 0.8 seconds later.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <PlatformKit/FileSystem.hpp>

#include "DiagnosticScanFixture.hpp"
#include "Views/Diagnostic/DiagnosticPageModel.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A started program that said "ready"; killed and reaped when the test ends early.
class FixtureApp {
 public:
  // Runs the program with its standard output on a pipe and blocks until the first line is
  // complete or the output ends. If the pipe cannot be made, pid_ stays -1 and ready_ false.
  explicit FixtureApp(const std::string& program) {
    int output[2];
    // O_CLOEXEC closes both pipe ends when the child starts the program; the copy dup2 makes on
    // standard output does not carry the flag and stays open.
    if (::pipe2(output, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(output[1]);
    std::string line;
    char c = 0;
    // The parent has closed its own write end, so a child that dies without a newline ends this
    // loop instead of blocking it. A failed fork ends the same way, and ready_ stays false.
    while (::read(output[0], &c, 1) == 1 && c != '\n') {
      line += c;
    }
    // The read end stays open as long as the object, because a later write by the program to a
    // pipe without a reader would raise SIGPIPE.
    output_ = output[0];
    ready_ = line == "ready";
  }
  // A copy would kill the same process and close the same descriptor a second time.
  FixtureApp(const FixtureApp&) = delete;
  FixtureApp& operator=(const FixtureApp&) = delete;
  ~FixtureApp() {
    // Once reaped, the process id may be given to another process, so it must not be signalled
    // again.
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) {
      ::close(output_);
    }
  }

  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  // The signal that ended the program, waiting at most a minute; nothing when it did not end so.
  std::optional<int> endingSignal() {
    for (int attempt = 0; attempt < 600; ++attempt) {
      int status = 0;
      // With WNOHANG the call returns 0 while the program still runs, and the loop tries again
      // after a tenth of a second.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFSIGNALED(status) ? std::optional(WTERMSIG(status)) : std::nullopt;
      }
      ::usleep(100'000);
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool ready_ = false;
  bool reaped_ = false;
};

TEST(DiagnosticQuitIntegrationTests, AFixtureApplicationIsQuitAndTheHealthScanRunsAgain) {
  testing::DiagnosticScanRig rig;
  // The fixture program is copied into the bundle, so the running process has an executable path
  // inside Foo.app.
  const Result<std::string> program = FileSystem::readFile(CORVANE_FIXTURE_PROCESS);
  ASSERT_TRUE(program) << "the fixture program was not built";
  rig.home.writeFile("Apps/Foo.app/Contents/Info.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>CFBundleIdentifier</key><string>org.example.foo</string>"
                     "</dict></plist>\n");
  const std::string executable =
      rig.home.writeFile("Apps/Foo.app/Contents/MacOS/Foo", *program, 0755);
  FixtureApp foo(executable);
  ASSERT_TRUE(foo.ready());

  // Declared before the model, whose confirm callback keeps a reference to it.
  std::vector<AppNavigator::QuitPrompt> prompts;
  DiagnosticPageModel model(DiagnosticPageModel::Services{
      .scan = *rig.service,
      .snapshot = [&rig] { return rig.monitor->snapshot(); },
      .snapshotChanged = nullptr,
      .environment = {rig.language.localizer, rig.processes.applications(), *rig.clock},
      .loadSettings = [&rig] { return rig.settings; },
      .userName = "ada",
      .quitSupport =
          [&prompts] {
            // Everything but the confirmation comes from machine(), so a real signal is sent. The
            // answer is given inside the call, which is why the prompt and message can be checked
            // as soon as quitProcess returns.
            AppNavigator::QuitSupport support = AppNavigator::QuitSupport::machine();
            support.confirm = [&prompts](AppNavigator::QuitPrompt prompt,
                                         std::function<void(bool)> answer) {
              prompts.push_back(std::move(prompt));
              answer(true);
            };
            return support;
          },
      .mainQueue = rig.queue,
      .callbacks = {},
  });

  model.quitProcess(foo.pid(), "Foo");
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts.front().message, "diag.quit.confirm(Foo)");
  EXPECT_EQ(model.quitMessage().toStdString(),
            "diag.quit.sent(Foo," + std::to_string(foo.pid()) + ")");
  // Waits for the real process to end and reaps it; a normal exit would give nothing and fail
  // here.
  EXPECT_EQ(foo.endingSignal(), SIGTERM);
  EXPECT_FALSE(rig.service->isScanning());
  // The rescan hangs on the rig's clock: no scan runs before the clock is moved by hand, and
  // draining the queue then starts the one that is due.
  rig.clock->advance(DiagnosticPageModel::rescanDelay);
  rig.queue.drain();
  EXPECT_TRUE(rig.service->isScanning());
  EXPECT_TRUE(rig.pumpUntil([&] { return !rig.service->isScanning(); }));
}

}  // namespace
}  // namespace corvane

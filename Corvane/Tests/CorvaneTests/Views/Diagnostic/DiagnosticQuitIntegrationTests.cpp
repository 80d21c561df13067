// The health page quits a real application: a fixture bundle Foo.app whose program is the monitor's
// fixture process, found through this machine's /proc, confirmed, asked to quit with SIGTERM, and
// scanned again 0.8 seconds later.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "Tests/CorvaneTests/Services/Diagnostic/DiagnosticScanFixture.hpp"
#include "Tests/CorvaneTests/Support/FixtureApp.hpp"
#include "Views/Diagnostic/DiagnosticPageModel.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::FixtureApp;

// Carries one quit from its confirmation to the follow-up scan against a live child process. The
// quit support is the machine's own except for the confirmation, which is recorded and answered
// yes, so the signal is really sent. Clock and main queue belong to the rig and move by hand, so
// the scan state can be read on both sides of the delay.
TEST(DiagnosticQuitIntegrationTests, AFixtureApplicationIsQuitAndTheHealthScanRunsAgain) {
  testing::DiagnosticScanRig rig;
  const std::optional<std::string> executable =
      testing::installFixtureBundle(rig.home, "Apps/Foo.app", "org.example.foo");
  ASSERT_TRUE(executable) << "the fixture program was not built";
  FixtureApp foo(*executable);
  ASSERT_TRUE(foo.ready());

  // Declared before the model, and so destroyed after it, because the confirmation handler keeps a
  // reference to this vector.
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
            AppNavigator::QuitSupport support = AppNavigator::QuitSupport::machine();
            support.confirm = [&prompts](AppNavigator::QuitPrompt prompt,
                                         std::function<void(bool)> answer) {
              prompts.push_back(std::move(prompt));
              // Answering inside the call lets the quit run to its message before quitProcess
              // returns, so the checks below need no drain.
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
  // The message tells just that a quit was sent; this shows that the process ended by that signal.
  EXPECT_EQ(foo.endingSignal(), SIGTERM);
  EXPECT_FALSE(rig.service->isScanning());
  // Advancing by exactly the delay must make the rescan due; the drain then runs it.
  rig.clock->advance(DiagnosticPageModel::rescanDelay);
  rig.queue.drain();
  EXPECT_TRUE(rig.service->isScanning());
  EXPECT_TRUE(rig.pumpUntil([&] { return !rig.service->isScanning(); }));
}

}  // namespace
}  // namespace corvane

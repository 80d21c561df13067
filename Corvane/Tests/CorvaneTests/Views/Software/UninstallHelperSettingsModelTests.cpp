// The privileged helper panel over the real helper client, on an installation fixture with a fake
// systemctl as the client's own tests run it: the state it reads, turning the helper off, a
// refused enable's failure row, and the busy flag; approval (which Linux never asks for) with an
// injected state.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <HelperClientTestSupport/InstallationFixtures.hpp>
#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperClient/UninstallHelperClient.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Views/Software/UninstallHelperSettingsModel.hpp"

namespace corvane {
namespace {

using State = UninstallHelperAccess::State;

// Drives the settings panel through its refresh and perform calls and checks the state, buttons,
// busy flag and failure rows it then reports. Most tests put a real client behind the panel, with
// a fake systemctl and a temporary installation; the last one injects plain functions instead.
// Results come back through the main queue, which runs only when a test drains it, so each test
// must pump before looking at an outcome. What is checked straight after a call, before pumping,
// is therefore the panel's immediate reaction.
class UninstallHelperSettingsModelTests : public ::testing::Test {
 protected:
  UninstallHelperSettingsModelTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  ~UninstallHelperSettingsModelTests() override {
    (void)UserDefaults::standard().remove("app.language");
  }

  // A client of an installation under `root` (none written when `installed` is false).
  std::unique_ptr<UninstallHelperClient> client(bool installed) {
    // Two folder names keep the cases apart: the root stays empty when nothing is installed, even
    // though the tests share one temporary folder.
    const std::string root = folder.makeFolder(installed ? "usr" : "empty");
    if (installed) {
      testing::writeInstallation(root, endpoint);
    }
    // The three retry delays are zero, so a failing connection costs the test no waiting time.
    auto made = std::make_unique<UninstallHelperClient>(UninstallHelperClient::Settings{
        .installationRoot = root,
        .socketPath = folder / "helper.sock",
        .systemctlPath = systemctl.path(),
        .defaults = &defaults,
        .validateHelper = [](std::string_view) -> Expected<void, UninstallHelperFailure> {
          // Accepts whatever helper is offered, so the outcome rests on the installation and
          // systemctl state alone.
          return {};
        },
        .retryDelaysMs = {0, 0, 0},
    });
    // The administrator says no to every question.
    made->setConfirm([](const HelperApprovalDialogs::Texts&) { return false; });
    return made;
  }

  // Draining inside the condition runs queued completions on the test's own thread, so panel state
  // changes there and can be read without a lock.
  bool pumpUntil(const std::function<bool()>& condition) {
    return testing::eventually([&] {
      queue.drain();
      return condition();
    });
  }

  // Waits for the refresh callback, not for a particular state, so it also works when a reading
  // changes nothing.
  void read(UninstallHelperSettingsModel& panel) {
    bool done = false;
    panel.refresh([&done] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
  }

  const UninstallHelperEndpoint endpoint =
      UninstallHelperTrust::current(UninstallHelperTrust::Role::client);
  testing::TemporaryDirectory folder;
  testing::FakeSystemctl systemctl;
  NotificationCenter notifications;
  // Built from the folder and the notification center, so both must be declared above it.
  UserDefaults defaults{folder / "defaults.json", notifications};
  MainQueue queue{std::make_shared<SystemClock>()};
};

TEST_F(UninstallHelperSettingsModelTests, EachStateItsLineAndButtons) {
  struct Case {
    bool installed;
    const char* systemctlState;
    State state;
    UninstallHelperSettingsModel::Registration registration;
    const char* line;
  };
  using Registration = UninstallHelperSettingsModel::Registration;
  // A unit that systemctl reports as "missing" reads the same as a disabled one, while an absent
  // installation is unavailable even though systemctl says "enabled".
  for (const Case& each :
       {Case{false, "enabled", State::unavailable, Registration::Unavailable,
             "uninstall.helper.unavailable"},
        Case{true, "disabled", State::notRegistered, Registration::NotRegistered,
             "uninstall.helper.not_registered"},
        Case{true, "missing", State::notRegistered, Registration::NotRegistered,
             "uninstall.helper.not_registered"},
        Case{true, "enabled", State::enabled, Registration::Enabled, "uninstall.helper.enabled"}}) {
    // Set before the client and panel exist, so the first reading already sees it.
    systemctl.setState(each.systemctlState);
    const auto helper = client(each.installed);
    UninstallHelperSettingsModel panel(UninstallHelperAccess::forClient(*helper), queue);
    EXPECT_EQ(panel.state(), State::unavailable) << "until the first reading";
    read(panel);
    EXPECT_EQ(panel.state(), each.state) << each.systemctlState;
    EXPECT_EQ(panel.registration(), each.registration) << each.systemctlState;
    EXPECT_EQ(panel.stateLine().toStdString(), L10n::string(each.line));
    EXPECT_EQ(panel.showsDisable(), each.state == State::enabled);
    // Enabling stays possible in the enabled state; only an unavailable helper rules it out here.
    EXPECT_EQ(panel.canEnable(), each.state != State::unavailable);
  }
}

TEST_F(UninstallHelperSettingsModelTests, TurningOffAndARefusedEnable) {
  systemctl.setState("enabled");
  const auto helper = client(true);
  UninstallHelperSettingsModel panel(UninstallHelperAccess::forClient(*helper), queue);
  read(panel);
  // True turns the helper off and false turns it on.
  panel.perform(true);
  EXPECT_TRUE(panel.busy());
  // While work is under way a second request is blocked, although the helper is installed.
  EXPECT_FALSE(panel.canEnable());
  ASSERT_TRUE(pumpUntil([&] { return !panel.busy(); }));
  EXPECT_TRUE(panel.failure().empty());
  EXPECT_EQ(panel.state(), State::notRegistered);
  // The fake's own state shows that the command was really run, not just that the panel changed
  // its text.
  EXPECT_EQ(systemctl.state(), "disabled");

  // Enabling needs the administrator, who refuses: one failure row, the state read again.
  panel.perform(false);
  ASSERT_TRUE(pumpUntil([&] { return !panel.busy(); }));
  ASSERT_EQ(panel.failure().size(), 1u);
  EXPECT_EQ(panel.failure()[0].messageKey, "uninstall.error.authorization_cancelled");
  EXPECT_EQ(panel.failure()[0].path, std::nullopt);
  EXPECT_EQ(panel.state(), State::notRegistered);

  // The next attempt starts without the old failure.
  panel.perform(false);
  // Checked before pumping: the old row goes when the attempt starts, not when it ends.
  EXPECT_TRUE(panel.failure().empty());
  ASSERT_TRUE(pumpUntil([&] { return !panel.busy(); }));
}

TEST_F(UninstallHelperSettingsModelTests, ApprovalAndAReadingAfterThePanelWent) {
  // Shared and atomic because the injected functions run away from the test's thread and may
  // outlast a local variable.
  auto state = std::make_shared<std::atomic<State>>(State::requiresApproval);
  auto gate = std::make_shared<testing::Gate>();
  UninstallHelperAccess access{
      .synchronize = [gate] { gate->wait(); },
      .state = [state] { return state->load(); },
      .enable = [] { return std::optional<std::string>("bogus failure text"); },
      .disable = [] { return std::optional<std::string>(); },
  };
  auto panel = std::make_unique<UninstallHelperSettingsModel>(access, queue);
  gate->open();
  read(*panel);
  EXPECT_TRUE(panel->canEnable());
  panel->perform(false);
  ASSERT_TRUE(pumpUntil([&] { return !panel->busy(); }));
  ASSERT_EQ(panel->failure().size(), 1u);
  // A failure text the table does not know still gives a row, with the fallback key.
  EXPECT_EQ(panel->failure()[0].messageKey, "uninstall.error.unknown");

  // A reading under way when the panel goes is dropped.
  auto held = std::make_shared<testing::Gate>();
  access.synchronize = [held] { held->wait(); };
  auto closing = std::make_unique<UninstallHelperSettingsModel>(access, queue);
  closing->refresh();
  // The panel goes while its reading is still held at the gate, so the result can only arrive
  // after the panel is destroyed.
  closing.reset();
  held->open();
  int ran = 0;
  // Waiting for at least one queued task proves that the late result was really delivered and
  // ignored; without it the test could end before anything arrived.
  EXPECT_TRUE(testing::eventually([&] {
    ran += static_cast<int>(queue.drain());
    return ran > 0;
  }));
}

}  // namespace
}  // namespace corvane

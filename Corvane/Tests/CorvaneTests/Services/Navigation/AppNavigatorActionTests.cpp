/*
 * Checks what the navigator does with each kind of assistant action: which properties it assigns
 * and in what order, when it closes the assistant panel, and when a quit request really goes out.
 * A quit runs through the support callbacks: the process is checked and its identity read, then
 * the question is put, and only a yes leads to the exit request. The fixture replaces these
 * callbacks with recorders, so no real process is asked to exit. The last test drives the same
 * navigator through its QML face, where the question leaves as a signal and the answer comes back
 * as a method call.
 */
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PlatformKit/RunningApplication.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Services/Navigation/AppNavigatorObject.hpp"

namespace corvane {
namespace {

using Kind = TovikAction::Kind;
using Property = AppNavigator::Property;
using ::testing::ElementsAre;
using Result = MonitoredApplicationExit::Result;

// A navigator over a fixture /proc with one ordinary application (pid 100), with a confirmer that
// records each question and a quit request that records each identity.
class AppNavigatorActionTests : public ::testing::Test {
 protected:
  AppNavigatorActionTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
    folder.writeFile("Apps/Editor.app/Contents/Info.plist",
                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier"
                     "</key><string>org.example.Editor</string><key>CFBundleName</key><string>"
                     "Editor</string></dict></plist>");
    const std::string program = folder.writeFile("Apps/Editor.app/Contents/MacOS/Editor", "", 0755);
    const std::string id = std::to_string(::getuid());
    // All four Uid columns carry the test user's own id, the same id that is handed to
    // RunningApplications, so process 100 counts as belonging to that user.
    folder.writeFile("proc/100/status", "Name:\tx\nUid:\t" + id + "\t" + id + "\t" + id + "\t" +
                                            id + "\nGid:\t1\t1\t1\t1\n");
    // The link leads to the program inside the bundle, and identity.executable holds the same
    // path, so the fixture process and the recorded identity agree.
    folder.makeLink("proc/100/exe", program);
    identity.pid = 100;
    identity.executable = program;

    AppNavigator::QuitSupport support;
    // The question is only stored, not answered. Each prompt and its callback are pushed together,
    // so answers[i] belongs to prompts[i] and a test chooses when and how to reply.
    support.confirm = [this](AppNavigator::QuitPrompt prompt, std::function<void(bool)> answer) {
      prompts.push_back(std::move(prompt));
      answers.push_back(std::move(answer));
    };
    support.guardContext = [this] { return TovikActionGuard::QuitContext{applications.get(), 1}; };
    // Only pid 100 has an identity; for any other pid the empty optional stands for a process that
    // cannot be read.
    support.readIdentity = [this](std::int32_t pid) {
      return pid == 100 ? std::optional(identity) : std::nullopt;
    };
    // exitResult is read through this at the time of the call, so a test can change it between two
    // quits without installing the support again.
    support.requestExit = [this](const MonitoredProcessIdentity& asked) {
      requested.push_back(asked);
      return exitResult;
    };
    navigator.setQuitSupport(std::move(support));
    navigator.setAssistantPanelOpen(true);
  }

  // Must stay ahead of applications, whose initializer already builds paths from this folder.
  testing::TemporaryDirectory folder;
  std::shared_ptr<RunningApplications> applications = std::make_shared<RunningApplications>(
      folder / "proc",
      std::make_shared<DesktopEntryIndex>(std::vector<std::string>{folder / "applications"},
                                          std::vector<std::string>{}),
      ::getuid(), std::vector<std::string>{});
  MonitoredProcessIdentity identity;
  AppNavigator navigator;
  std::vector<AppNavigator::QuitPrompt> prompts;
  std::vector<std::function<void(bool)>> answers;
  std::vector<MonitoredProcessIdentity> requested;
  Result exitResult = Result::requested;
  std::vector<std::string> notices;
  // Needs navigator to exist already, so it is declared after it. Being the last member it is also
  // destroyed first, while notices is still alive.
  Connection noticeConnection = navigator.assistantNotice().connect(
      [this](const std::string& notice) { notices.push_back(notice); });
};

// The announced order is part of the contract: the data a page needs is assigned before the route
// switches, and the panel closes last. The monitor's tab is the exception, as it follows the
// route.
TEST_F(AppNavigatorActionTests, EachKindChangesPagesInItsOrderAndClosesTheChat) {
  std::vector<Property> changes;
  const Connection recording =
      navigator.changed().connect([&](Property property) { changes.push_back(property); });
  bool previewReady = false;
  // The lambda reads the local variable by reference, so flipping previewReady later changes the
  // answer without registering a new check.
  navigator.setPreviewReadiness([&] { return previewReady; });

  navigator.handle(TovikAction{"c", Kind::cleanup, "", ""});
  EXPECT_THAT(changes, ElementsAre(Property::cleanupFocusCategory, Property::shouldStartCleanupScan,
                                   Property::route, Property::assistantPanelOpen));
  EXPECT_TRUE(navigator.shouldStartCleanupScan()) << "no preview: a scan is requested";
  EXPECT_EQ(navigator.route(), AppRoute::cleanup);
  EXPECT_FALSE(navigator.assistantPanelOpen());
  previewReady = true;
  navigator.handle(TovikAction{"c", Kind::cleanup, "", ""});
  EXPECT_FALSE(navigator.shouldStartCleanupScan()) << "a ready preview needs no scan";

  navigator.setAssistantPanelOpen(true);
  // Leaves a software selection pending, so that the uninstall action has something to drop. The
  // recording is cleared afterwards to keep these assignments out of the comparison.
  navigator.focusSoftware("/x.app", {}, {});
  changes.clear();
  navigator.handle(TovikAction{"u", Kind::uninstall, "", "", "Editor", "org.example.Editor"});
  // Only the path was set before, yet all three focus fields are announced: the navigator reports
  // assignments here, not differences in value.
  EXPECT_THAT(changes,
              ElementsAre(Property::softwareFocusPath, Property::softwareFocusBundleID,
                          Property::softwareFocusName, Property::pendingUninstallPath,
                          Property::pendingUninstallBundleID, Property::pendingUninstallName,
                          Property::route, Property::assistantPanelOpen));
  EXPECT_FALSE(navigator.softwareFocusPath()) << "a pending selection is dropped";
  EXPECT_EQ(navigator.pendingUninstallName(), "Editor");
  EXPECT_FALSE(navigator.pendingUninstallPath()) << "no path was given";
  EXPECT_EQ(navigator.route(), AppRoute::software);

  navigator.clearPendingUninstall();
  navigator.handle(TovikAction{"s", Kind::openSoftware, "", ""});
  EXPECT_FALSE(navigator.pendingUninstallName()) << "naming no application only switches";
  navigator.handle(TovikAction{"s", Kind::openSoftware, "", "", {}, "org.example.Editor"});
  EXPECT_EQ(navigator.pendingUninstallBundleID(), "org.example.Editor");

  // Both values differ from what the action should leave behind, so the checks below prove that
  // they were reset and not merely untouched.
  navigator.setMonitorFocusPID(7);
  navigator.setMonitorTab(MonitorTab::ram);
  changes.clear();
  // The route comes before the tab here, while openMonitor called with a finding assigns the tab
  // first.
  navigator.handle(TovikAction{"m", Kind::openMonitor, "", "", {}, {}, {}, 100, "Editor"});
  EXPECT_THAT(changes,
              ElementsAre(Property::monitorFocusPID, Property::monitorFocusName, Property::route,
                          Property::monitorTab, Property::assistantPanelOpen));
  EXPECT_FALSE(navigator.monitorFocusPID()) << "the action's process fields are not used";
  EXPECT_EQ(navigator.monitorTab(), MonitorTab::dashboard);

  navigator.handle(TovikAction{"d", Kind::openDiagnostic, "", ""});
  EXPECT_EQ(navigator.route(), AppRoute::diagnostic);
  navigator.handle(TovikAction{"g", Kind::openSettings, "", ""});
  EXPECT_EQ(navigator.route(), AppRoute::settings);

  navigator.setAssistantPanelOpen(true);
  changes.clear();
  navigator.handle(TovikAction{"n", Kind::none, "", ""});
  // Without a process id nothing happens at all, unlike a quit with an unsuitable id, which opens
  // the monitor.
  navigator.handle(TovikAction{"q", Kind::quitProcess, "", ""});
  EXPECT_TRUE(changes.empty()) << "none, and a quit without a process id, change nothing";
  EXPECT_TRUE(navigator.assistantPanelOpen());
  EXPECT_TRUE(prompts.empty());
}

TEST_F(AppNavigatorActionTests, AnUnsafeQuitOpensTheMonitorWithoutAQuestion) {
  // Three ids that must not lead to a question: 1 exists on the system but not in the fixture,
  // 4242 has no fixture entry either, and 1 << 31 is 2147483648, one more than the 32-bit type
  // taken by readIdentity can hold.
  for (const std::int64_t pid : {std::int64_t{1}, std::int64_t{4242}, std::int64_t{1} << 31}) {
    // Set again on every pass, because the pass before closed the panel and moved the tab to the
    // dashboard.
    navigator.setAssistantPanelOpen(true);
    navigator.setMonitorTab(MonitorTab::cpu);
    navigator.handle(TovikAction{"q", Kind::quitProcess, "", "", {}, {}, {}, pid});
    EXPECT_EQ(navigator.route(), AppRoute::monitor) << pid;
    EXPECT_EQ(navigator.monitorTab(), MonitorTab::dashboard) << pid;
    EXPECT_FALSE(navigator.assistantPanelOpen()) << pid;
  }
  EXPECT_TRUE(prompts.empty());
  EXPECT_TRUE(requested.empty());
}

TEST_F(AppNavigatorActionTests, AQuitIsRequestedOnlyAfterTheUserConfirms) {
  const TovikAction quit{"q", Kind::quitProcess, "", "", {}, {}, {}, 100, "Editor"};
  navigator.handle(quit);
  ASSERT_EQ(prompts.size(), 1U);
  EXPECT_EQ(prompts[0],
            (AppNavigator::QuitPrompt{
                L10n::format("process.quit_title", {"Editor"}), L10n::string("process.quit_body"),
                L10n::string("process.quit_action"), L10n::string("common.cancel")}));
  EXPECT_TRUE(navigator.assistantPanelOpen()) << "the chat stays open";
  // The refusal is delivered through the stored callback, after handle has long returned.
  answers[0](false);
  EXPECT_TRUE(requested.empty()) << "cancel never quits";

  navigator.handle(quit);
  ASSERT_EQ(answers.size(), 2U);
  answers[1](true);
  ASSERT_EQ(requested.size(), 1U);
  EXPECT_EQ(requested[0], identity) << "the identity read before the question";
  EXPECT_TRUE(notices.empty());

  // Makes the third request fail. It is still recorded, so requested grows from 1 to 2, and the
  // failure shows up as a notice instead.
  exitResult = Result::unavailable;
  navigator.handle(quit);
  answers[2](true);
  EXPECT_EQ(requested.size(), 2U);
  EXPECT_THAT(notices, ElementsAre(L10n::format("chat.quit_not_done", {"Editor"})))
      << "a refused quit is reported, not silently dropped";
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST_F(AppNavigatorActionTests, TheQmlFaceTakesActionCardsAndPutsTheQuestionToTheWindow) {
  AppNavigatorObject face(navigator);
  QSignalSpy questions(&face, &AppNavigatorObject::quitConfirmationRequested);
  QSignalSpy chatNotices(&face, &AppNavigatorObject::assistantNotice);

  face.handle({{"kind", "openSettings"}, {"id", "a"}, {"title", "Settings"}});
  EXPECT_EQ(navigator.route(), AppRoute::settings);
  face.handle({{"kind", "nonsense"}});
  EXPECT_EQ(navigator.route(), AppRoute::settings) << "an unknown kind does nothing";
  // An empty QVariant for appPath must read as an absent value, not as an empty path.
  const auto parsed = AppNavigatorObject::actionFrom(
      {{"kind", "quitProcess"}, {"id", "q"}, {"processPID", 100}, {"appPath", QVariant()}});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->processPID, 100);
  EXPECT_FALSE(parsed->appPath);

  exitResult = Result::identityChanged;
  face.handle({{"kind", "quitProcess"}, {"processPID", 100}});
  ASSERT_EQ(questions.count(), 1);
  EXPECT_EQ(questions[0][0].toString().toStdString(),
            L10n::format("process.quit_title", {"Editor"}));
  face.answerQuitConfirmation(true);
  // The first answer uses up the question, so this second yes finds nothing to confirm and
  // requested stays at 1.
  face.answerQuitConfirmation(true);
  EXPECT_EQ(requested.size(), 1U) << "one answer per question";
  ASSERT_EQ(chatNotices.count(), 1);

  // The second card replaces the question of the first. The one yes below then yields a single new
  // request, taking the total from 1 to 2 and not to 3.
  face.handle({{"kind", "quitProcess"}, {"processPID", 100}});
  face.handle({{"kind", "quitProcess"}, {"processPID", 100}});
  face.answerQuitConfirmation(true);
  EXPECT_EQ(requested.size(), 2U) << "a replaced question counts as cancelled";
}

}  // namespace
}  // namespace corvane

/*
 * Drives whole chat turns through the session: a typed line, its routing to free chat or a module,
 * the answer, and the message, actions and status that result. Fake clients and engines hold their
 * completions, so a test decides when an answer arrives, and the manual clock makes cache age and
 * progress polling exact. Work returns through the main queue, so it has to be drained before
 * results are checked. The uninstall lookup and the action context are also tested directly,
 * without a session.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Text.hpp>
#include <TestSupport/TextOccurrences.hpp>

#include "AIChatFixture.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/ScanProgressL10n.hpp"
#include "Services/AI/AIChatViewModel.hpp"
#include "Services/AI/ChatUninstallLookup.hpp"

namespace corvane {
namespace {

using ActionKind = TovikAction::Kind;
using testing::AIChatFixture;

// Derives the bundle ID and path from the name, so app("Editor") becomes org.example.Editor at
// /Applications/Editor.app.
InstalledApp app(const std::string& name, std::uint64_t bytes = 1'000'000) {
  return InstalledApp(name, "org.example." + name, "/Applications/" + name + ".app", "1.0", bytes,
                      0, false, true);
}

using testing::occurrences;

using AIFreeChatTests = AIChatFixture;

TEST_F(AIFreeChatTests, TheActionContextListsTwelveAppsAndSixProcesses) {
  std::vector<InstalledApp> apps;
  for (int index = 0; index < 30; ++index) {
    // Thirty apps, App100 to App129, of equal size; twelve entries therefore mean App100 to
    // App111.
    apps.push_back(app("App" + std::to_string(100 + index)));
  }
  MonitorSnapshot busy;
  for (int index = 0; index < 10; ++index) {
    // The load falls by one per process, from 12.6 to 3.6, so the input is already ordered by
    // load. The first one is printed rounded: 12.6 becomes cpu=13%.
    busy.topCPU.push_back(TopProcess(812 + index, "proc " + std::to_string(index), 12.6 - index));
  }
  const std::string context = AIChatViewModel::buildActionContext(busy, apps, clock->now());
  const std::vector<std::string> lines = Text::nonEmptyPieces(context, "\n");
  EXPECT_EQ(occurrences(context, " | org.example.App"), 12U);
  EXPECT_NE(context.find("- App100 | org.example.App100\n"), std::string::npos);
  EXPECT_NE(context.find("- App111 | org.example.App111\n"), std::string::npos);
  EXPECT_EQ(occurrences(context, " pid="), 6U);
  EXPECT_NE(context.find("- proc 0 pid=812 cpu=13%"), std::string::npos);
  EXPECT_EQ(lines.back(),
            "提醒：cleanup 只打开清理页并预览；uninstall 只打开软件卸载弹窗，均不直接删除。");
  EXPECT_FALSE(context.ends_with("\n"));

  // With no apps and no processes the two section headings must be missing too, not left standing
  // over nothing.
  const std::string bare = AIChatViewModel::buildActionContext({}, {}, clock->now());
  EXPECT_EQ(bare.find("已装应用样本"), std::string::npos);
  EXPECT_EQ(bare.find("高 CPU 进程"), std::string::npos);
}

TEST_F(AIFreeChatTests, TheInstalledAppsAreListedAtMostEvery300Seconds) {
  installed = {app("Editor")};
  const auto chat = session();
  say(*chat, "hello");
  // The first inventory runs on another thread, so the request appears some time after say()
  // returns.
  drainUntil([&] { return client.calls.size() == 1; });
  EXPECT_EQ(inventoryRuns, 1);
  ASSERT_TRUE(client.calls[0].request.systemExtra);
  EXPECT_NE(client.calls[0].request.systemExtra->find("- Editor | org.example.Editor"),
            std::string::npos);
  client.reply(0, "hi");
  queue.drain();

  // One second short of the limit: the list is still fresh, so the request is there after a single
  // drain and the run count stays at 1.
  clock->advance(std::chrono::seconds(299));
  say(*chat, "again");
  ASSERT_EQ(client.calls.size(), 2U) << "a fresh cache answers at once";
  EXPECT_EQ(inventoryRuns, 1);
  client.reply(1, "hi");
  queue.drain();

  // 299 + 1 = 300 seconds since the list was taken, which already counts as expired.
  clock->advance(std::chrono::seconds(1));
  say(*chat, "once more");
  drainUntil([&] { return client.calls.size() == 3; });
  EXPECT_EQ(inventoryRuns, 2) << "300 seconds later the list is taken again";

  chat->setIncludeMonitorContext(false);
  client.reply(2, "hi");
  queue.drain();
  // Long enough for the cached list to expire, so an unchanged run count shows that the inventory
  // was skipped and not answered from the cache.
  clock->advance(std::chrono::seconds(600));
  say(*chat, "without context");
  ASSERT_EQ(client.calls.size(), 4U);
  EXPECT_FALSE(client.calls[3].request.systemExtra);
  EXPECT_EQ(inventoryRuns, 2) << "no context, no inventory";
}

TEST_F(AIFreeChatTests, AStopDuringTheInventoryLeavesTheCacheAsItWas) {
  installed = {app("Editor")};
  // The gate keeps the inventory from finishing until the chat has been stopped.
  inventoryGate = std::make_shared<testing::Gate>();
  const auto chat = session();
  say(*chat, "hello");
  chat->stop();
  inventoryGate->open();
  // Waits for the run to start and for the queue to be empty, so a late result has had its chance
  // to send a request before the next check.
  drainUntil([&] { return inventoryRuns == 1 && queue.timeUntilNextTask() == std::nullopt; });
  EXPECT_TRUE(client.calls.empty());
  EXPECT_EQ(countOf(chat->messages(), L10n::string("chat.stopped")), 1U);

  say(*chat, "hello again");
  // A second run is expected although no time has passed: had the first list been cached, the
  // count would stay at 1.
  drainUntil([&] { return client.calls.size() == 1; });
  EXPECT_EQ(inventoryRuns, 2) << "the stopped turn's list was not cached";
}

TEST_F(AIFreeChatTests, ReplyActionsAreGuardedAgainstTheInstalledApplications) {
  const std::string editor = home.makeFolder("Applications/Editor.app");
  // This bundle exists on disk but is not in the software list, so its action is rejected for not
  // being listed, not for being missing.
  const std::string stray = home.makeFolder("Elsewhere/Stray.app");
  softwareList = {InstalledApp("Editor", "org.example.Editor", editor, "1", 0, 0, false, true)};
  const auto chat = quietSession();
  say(*chat, "remove things");
  // One action the guard keeps and two it replaces: the unlisted uninstall opens the software
  // page, and quitting process 1 opens the monitor.
  client.reply(0, "Sure.",
               {TovikAction{"a", ActionKind::uninstall, "", "", std::nullopt, std::nullopt, editor},
                TovikAction{"b", ActionKind::uninstall, "", "", std::nullopt, std::nullopt, stray},
                TovikAction{"c", ActionKind::quitProcess, "End it", "", {}, {}, {}, 1}});
  queue.drain();
  const std::vector<TovikAction>& actions = chat->messages().back().actions;
  ASSERT_EQ(actions.size(), 3U);
  EXPECT_EQ(actions[0].appPath, editor);
  EXPECT_EQ(actions[1].kind, ActionKind::openSoftware) << "a path outside the list is dropped";
  EXPECT_EQ(actions[2].kind, ActionKind::openMonitor);
  EXPECT_FALSE(chat->isSending());
  EXPECT_EQ(chat->status(),
            L10n::string("chat.cloud") + " · M · " + L10n::string("intensity.standard"));
}

TEST_F(AIFreeChatTests, EachMessageIsFoldedIntoTheSummaryOnlyOnce) {
  // Five messages stay outside the summary. Six turns make twelve messages, so the oldest ones
  // have to be folded.
  settings.keepRecentTurns = 5;
  const auto chat = quietSession();
  for (int turn = 0; turn < 6; ++turn) {
    say(*chat, "question " + std::to_string(turn));
    client.reply(client.calls.size() - 1, "answer " + std::to_string(turn));
    queue.drain();
  }
  ASSERT_TRUE(chat->lastCompressed()) << "twelve messages with five kept";
  // Further turns fold again on top of an existing summary. Questions 0 to 2 are already in it and
  // must not be added a second time.
  for (int turn = 0; turn < 3; ++turn) {
    const std::string& summary = chat->rollingSummary();
    for (int folded = 0; folded < 3; ++folded) {
      EXPECT_EQ(occurrences(summary, "question " + std::to_string(folded)), 1U)
          << "turn " << turn << ", question " << folded << ":\n"
          << summary;
    }
    const AIClient::ChatRequest& request = client.calls.back().request;
    const std::string body = AIClient::requestBody(
        request, AIClient::ResolvedEndpoint{"https://api.example.com/v1", "M", "key", false});
    // Counted over the whole request body, so a message sent both in the summary and in the
    // history would give 2.
    EXPECT_EQ(occurrences(body, "question 0"), 1U) << "turn " << turn;
    EXPECT_EQ(occurrences(body, "answer 1"), 1U) << "turn " << turn;
    say(*chat, "follow-up " + std::to_string(turn));
    client.reply(client.calls.size() - 1, "reply " + std::to_string(turn));
    queue.drain();
  }
  // The follow-ups bring the history to 18 messages. With five kept, the six original pairs are
  // all outside the recent part, so each question must now be in the summary exactly once.
  for (int turn = 0; turn < 6; ++turn) {
    EXPECT_EQ(occurrences(chat->rollingSummary(), "question " + std::to_string(turn)), 1U)
        << chat->rollingSummary();
  }
  ASSERT_TRUE(stored());
  // The file must name the same last folded message as the session; otherwise a restored chat
  // could fold messages again or skip some.
  EXPECT_EQ(stored()->rollingSummaryThroughID, chat->rollingSummaryThroughID()->uuidString());
}

using AIChatModuleTests = AIChatFixture;

TEST_F(AIChatModuleTests, ModuleAnswersGetHintsAndGuardedActions) {
  // Marks where the table expects the cleanup hint; the comparison below puts the localized text
  // in its place.
  const std::string hint = "hint";
  const TovikAction open{"o", ActionKind::openDiagnostic, "Open", ""};
  struct Case {
    const char* why;
    ModuleChatResult result;
    std::string expected;
    std::size_t actions;
  };
  // The rows fix how an answer is put together. Empty brackets count as no text, and an error hint
  // follows after a blank line unless it equals the trimmed summary. The usage hint is added when
  // there are no actions, unless the text already holds it or the module was busy. Actions without
  // text get a ready notice.
  const Case cases[] = {
      {"placeholder only", {"（）", {}, {}, false}, hint, 0},
      {"half-width placeholder", {" () ", {}, {}, false}, hint, 0},
      {"error hint equal to the summary",
       {"Model down", {open}, " Model down ", false},
       "Model down",
       1},
      {"a different error hint", {"Done", {open}, "Model down", false}, "Done\n\nModel down", 1},
      {"an error hint alone", {"", {open}, "Model down", false}, "Model down", 1},
      {"a plain answer without actions", {"All good", {}, {}, false}, "All good\n\nhint", 0},
      {"an answer that holds the hint",
       {"All good. " + L10n::string("chat.empty_hint.cleanup"), {}, {}, false},
       "All good. " + L10n::string("chat.empty_hint.cleanup"),
       0},
      {"busy with an empty text", {"", {}, {}, true}, "", 0},
      {"busy with its own text", {"Cleaning now", {open}, {}, true}, "Cleaning now", 1},
      {"actions without text", {"", {open}, {}, false}, L10n::string("chat.actions_ready"), 1},
  };
  const auto chat = session();
  for (const Case& example : cases) {
    say(*chat, "clean up junk");
    ASSERT_FALSE(cleanupScan->calls.empty()) << example.why;
    // A result from the previous generation arrives first and must neither add an answer nor end
    // the running turn.
    chat->appendModuleResult(example.result, hint, chat->sendGeneration() - 1);
    EXPECT_TRUE(chat->isSending()) << example.why << ": an old generation changes nothing";
    // The cases share one session and its calls pile up, so the last call is the one of this turn.
    cleanupScan->calls.back().completion(example.result);
    queue.drain();
    EXPECT_FALSE(chat->isSending()) << example.why;
    // An expected value of just the marker becomes the localized hint. One that ends in the marker
    // loses its last four characters and gets the hint instead: "All good", blank line, "hint"
    // keeps "All good" and the blank line. Other values are compared as written.
    EXPECT_EQ(chat->messages().back().content,
              example.expected == hint ? L10n::string("chat.empty_hint.cleanup")
              : example.expected.ends_with("\n\nhint")
                  ? example.expected.substr(0, example.expected.size() - 4) +
                        L10n::string("chat.empty_hint.cleanup")
                  : example.expected)
        << example.why;
    EXPECT_EQ(chat->messages().back().actions.size(), example.actions) << example.why;
  }
}

TEST_F(AIChatModuleTests, StoppingAHealthScanLeavesOneStoppedNotice) {
  // With the assistant off the scan still runs, but without AI.
  settings.enabled = false;
  const auto chat = session();
  say(*chat, "check my computer");
  ASSERT_EQ(diagnostic->calls.size(), 1U);
  EXPECT_FALSE(diagnostic->calls[0].useAI) << "the assistant is off";
  chat->stop();
  EXPECT_TRUE(diagnostic->calls[0].token.stop_requested());
  // The engine answers although it was stopped; the answer must be dropped, leaving the user's
  // line and the stopped notice.
  diagnostic->calls[0].completion({"Everything fine", {}, {}, false});
  // Well past the 280 ms polling interval, so a poll that was still scheduled would run and queue
  // its successor.
  clock->advance(std::chrono::seconds(1));
  queue.drain();
  ASSERT_EQ(chat->messages().size(), 2U);
  EXPECT_EQ(chat->messages()[1].content, L10n::string("chat.stopped"));
  EXPECT_EQ(chat->status(), L10n::string("chat.ai_off"));
  EXPECT_EQ(queue.timeUntilNextTask(), std::nullopt) << "the progress poll ended";
}

TEST_F(AIChatModuleTests, TheStatusFollowsTheEngineEvery280Milliseconds) {
  // Holds the turn in the refresh step, so the progress text can be watched before the software
  // scan begins.
  refreshAnswersAtOnce = false;
  software.isLoading = true;
  const auto chat = session();
  say(*chat, "show the big apps");
  EXPECT_EQ(chat->status(), ScanProgressL10n::withStop(L10n::string("chat.status.software")));
  // Loading ends and the second flag is set. The status must not follow at 279 ms, but at 280 ms,
  // when the next poll reads the activity.
  software = {false, true};
  clock->advance(std::chrono::milliseconds(279));
  queue.drain();
  EXPECT_EQ(chat->status(), ScanProgressL10n::withStop(L10n::string("chat.status.software")));
  clock->advance(std::chrono::milliseconds(1));
  queue.drain();
  EXPECT_EQ(chat->status(), ScanProgressL10n::withStop(L10n::string("cleanup.ai_clarify")));

  ASSERT_EQ(pendingRefreshes.size(), 1U);
  // The scan starts once the refresh has completed, so the scan's call is checked after this.
  pendingRefreshes[0]();
  queue.drain();
  ASSERT_EQ(softwareScan->calls.size(), 1U);
  EXPECT_TRUE(softwareScan->calls[0].useAI);
  softwareScan->calls[0].completion({"Three big apps", {}, {}, false});
  queue.drain();
  EXPECT_EQ(chat->messages().back().content,
            "Three big apps\n\n" + L10n::string("chat.empty_hint.software"));
  EXPECT_EQ(chat->status(),
            L10n::string("chat.cloud") + " · M · " + L10n::string("intensity.standard"));
  // More than three polling intervals: a poll that outlived the answer would have overwritten the
  // idle status by now.
  clock->advance(std::chrono::seconds(1));
  queue.drain();
  EXPECT_EQ(chat->status(),
            L10n::string("chat.cloud") + " · M · " + L10n::string("intensity.standard"))
      << "no progress text after the answer";

  diagnostic->hint = "scan.stage.apps";
  say(*chat, "health check");
  // The engine's phase hint shows at once, without waiting for a poll.
  EXPECT_EQ(chat->status(), ScanProgressL10n::withStop("scan.stage.apps"));
  cleanup = {false, "", true, ""};
  // Ends the running health scan first, so that the next line can start a turn of its own.
  chat->stop();
  say(*chat, "clean up junk");
  EXPECT_EQ(chat->status(), ScanProgressL10n::withStop(L10n::string("chat.status.cleanup")));
}

TEST_F(AIChatModuleTests, AMissingEngineSaysItIsNotAvailable) {
  auto made = environment();
  // The modules are removed before the session is made, because the environment is moved into it.
  made.modules = {};
  const auto chat = AIChatViewModel::make(std::move(made));
  say(*chat, "health check");
  EXPECT_EQ(chat->messages().back().content,
            L10n::string("chat.fail_prefix") + "：" + L10n::string("chat.module_unavailable"));
  EXPECT_EQ(chat->status(), L10n::string("chat.status.failed"));
  EXPECT_FALSE(chat->isSending());
}

TEST_F(AIChatModuleTests, TheTargetedLookupSearchesTheWholeList) {
  std::vector<InstalledApp> apps;
  // Ten apps share one name and differ in bundle ID and path, which makes the name ambiguous.
  for (int index = 0; index < 10; ++index) {
    apps.push_back(InstalledApp("Notes", "org.example.notes" + std::to_string(index),
                                "/Applications/Notes" + std::to_string(index) + ".app", "1",
                                1'000'000, 0, false, true));
  }
  apps.push_back(app("Photoshop", 2'000'000));
  apps.push_back(app("Calendar"));
  // Index 10 is Photoshop, right after the ten Notes entries; Calendar follows at 11.
  const std::string size = apps[10].formattedSize();
  struct Case {
    std::string query;
    bool english;
    std::string summaryStart;
    std::size_t actions;
    ActionKind kind;
  };
  // Four outcomes in both languages: one exact match, several (ten Notes apps, six offered), a
  // near match that asks for confirmation, and none, which offers the software page instead of an
  // uninstall.
  const Case cases[] = {
      {"Calendar", true, "Found Calendar (", 1, ActionKind::uninstall},
      {"Calendar", false, "找到 Calendar（", 1, ActionKind::uninstall},
      {"Notes", true, "Several apps match “Notes”. Pick one:\n· Notes · ", 6,
       ActionKind::uninstall},
      {"Notes", false, "有多个应用匹配「Notes」，请点选：\n· Notes · ", 6, ActionKind::uninstall},
      {"Photo", true,
       "Closest match for “Photo” (not an exact name). Confirm before uninstall "
       "preview:\n· Photoshop · " +
           size,
       1, ActionKind::uninstall},
      {"Photo", false,
       "「Photo」不是精确应用名，最接近的是：\n· Photoshop · " + size +
           "\n请点选确认后再打开卸载预览。",
       1, ActionKind::uninstall},
      {"Zebra", true,
       "No installed app matched “Zebra”. This search used your full app list "
       "(not a short top-size sample).",
       1, ActionKind::openSoftware},
      {"Zebra", false, "在全部已装应用里没有找到「Zebra」。这次是全表匹配，不是只看体积前几名。", 1,
       ActionKind::openSoftware},
  };
  for (const Case& example : cases) {
    const ModuleChatResult result =
        ChatUninstallLookup::answer(example.query, apps, example.english);
    // Just the beginning is compared, since the lines go on with sizes and further entries.
    EXPECT_TRUE(result.summary.starts_with(example.summaryStart)) << example.query << ":\n"
                                                                  << result.summary;
    ASSERT_EQ(result.actions.size(), example.actions) << example.query;
    EXPECT_EQ(result.actions[0].kind, example.kind) << example.query;
    EXPECT_FALSE(result.errorHint);
    EXPECT_FALSE(result.wasBusy);
  }
  // The lower-case query still counts as an exact match, and the answer uses the app's own
  // spelling.
  const ModuleChatResult found = ChatUninstallLookup::answer("calendar", apps, true);
  EXPECT_EQ(found.summary, "Found Calendar (" + apps[11].formattedSize() +
                               "). Open uninstall preview — nothing is deleted until you confirm.");
  EXPECT_EQ(found.actions[0].title, L10n::string("software.preview_uninstall"));
  EXPECT_EQ(found.actions[0].detail, "Calendar");
  EXPECT_EQ(found.actions[0].appPath, "/Applications/Calendar.app");
  EXPECT_EQ(ChatUninstallLookup::answer("Zebra", apps, true).actions[0].title,
            L10n::string("chat.guide.software"));
}

TEST_F(AIChatModuleTests, AnUninstallLineIsAnsweredFromTheSoftwareList) {
  // The folder is really created, because the guard keeps a path only if the bundle exists.
  const std::string calendar = home.makeFolder("Applications/Calendar.app");
  softwareList = {
      InstalledApp("Calendar", "org.example.Calendar", calendar, "1", 0, 0, false, true)};
  const auto chat = session();
  say(*chat, "卸载 Calendar");
  EXPECT_TRUE(softwareScan->calls.empty()) << "no review of the whole list";
  const AIMessage& answer = chat->messages().back();
  // The line is Chinese but the answer is English: the reply follows the language setting, not the
  // words typed.
  EXPECT_TRUE(answer.content.starts_with("Found Calendar")) << answer.content;
  ASSERT_EQ(answer.actions.size(), 1U);
  EXPECT_EQ(answer.actions[0].appPath, calendar) << "a listed, existing bundle keeps its path";

  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  // The app stays listed while its path now points to nothing, which separates a missing bundle
  // from an unlisted one.
  softwareList[0].path = home / "Applications/Gone.app";
  say(*chat, "卸载 Calendar");
  EXPECT_TRUE(chat->messages().back().content.starts_with("找到 Calendar"));
  // The uninstall action itself remains; just its path is removed.
  EXPECT_FALSE(chat->messages().back().actions[0].appPath) << "a missing bundle loses its path";
  EXPECT_EQ(chat->messages().back().actions[0].kind, ActionKind::uninstall);
  // The defaults are shared state, so English is restored for whatever runs next.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
}

// A desktop application is found by its name as a bundle is, and its listed path (a package's
// desktop entry, which ends in no ".app") survives the action guard.
TEST_F(AIChatModuleTests, AnUninstallLineFindsADesktopApplication) {
  // The entry is written to disk so that the guard finds the path it is asked to keep.
  const std::string entry = home.writeFile("share/applications/firefox-esr.desktop");
  InstalledApp firefox("Firefox ESR", "firefox-esr", entry, "115.6.0esr-1~deb12u1", 246'000'000, 0,
                       false, true);
  firefox.source = AppSource{AppSourceKind::debianPackage, "firefox-esr", {}, {}, entry};
  softwareList = {firefox};
  const auto chat = session();
  // Lower case and a space instead of the hyphen: the line matches the display name "Firefox ESR",
  // not the package name.
  say(*chat, "卸载 firefox esr");
  const AIMessage& answer = chat->messages().back();
  EXPECT_TRUE(answer.content.starts_with("Found Firefox ESR")) << answer.content;
  ASSERT_EQ(answer.actions.size(), 1U);
  EXPECT_EQ(answer.actions[0].kind, ActionKind::uninstall);
  EXPECT_EQ(answer.actions[0].appPath, entry);
  EXPECT_EQ(answer.actions[0].bundleID, "firefox-esr");
}

}  // namespace
}  // namespace corvane

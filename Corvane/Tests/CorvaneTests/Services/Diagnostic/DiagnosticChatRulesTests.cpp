// The moves between findings and proposed actions, and the chat's answer text for a report.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Text.hpp>

#include "DiagnosticTestSupport.hpp"
#include "Services/Diagnostic/DiagnosticChatRules.hpp"

namespace corvane {
namespace {

using ActionKind = TovikAction::Kind;

// Gives each test a complete finding in which just the action and the severity vary. The kind is
// fixed to monitor, so a finding made here does not count as an all-clear until a test changes its
// kind.
DiagnosticFinding findingWith(FindingAction action,
                              FindingSeverity severity = FindingSeverity::info) {
  DiagnosticFinding finding;
  finding.id = "rule-1";
  finding.kind = FindingKind::monitor;
  finding.title = "Title";
  finding.detail = "Detail";
  finding.metric = "85%";
  finding.action = action;
  finding.actionTitle = "Do it";
  finding.severity = severity;
  return finding;
}

class DiagnosticChatRulesTests : public ::testing::Test {
 protected:
  // The echo table answers a key with the key itself, followed by its arguments in parentheses.
  // The tests can therefore check which key was chosen and what was passed to it without depending
  // on real wording. Only "en" is given, yet the echoed keys still appear after a switch to
  // zh-Hans.
  testing::LanguageFixture language{{{"en", testing::echoStringTable()}}};
};

TEST_F(DiagnosticChatRulesTests, AFindingBecomesTheButtonOfItsAction) {
  // An empty second value means that the finding gets no button. The names on the two sides do not
  // always match: openCleanupAndScan becomes cleanup, and openVavavo becomes openDiagnostic.
  const std::vector<std::pair<FindingAction, std::optional<ActionKind>>> table = {
      {FindingAction::openMonitor, ActionKind::openMonitor},
      {FindingAction::openCleanupAndScan, ActionKind::cleanup},
      {FindingAction::openSoftware, ActionKind::openSoftware},
      {FindingAction::quitProcess, ActionKind::quitProcess},
      {FindingAction::openVavavo, ActionKind::openDiagnostic},
      {FindingAction::none, std::nullopt},
  };
  for (const auto& [action, kind] : table) {
    const std::optional<TovikAction> made = DiagnosticChatRules::tovikAction(findingWith(action));
    // Presence is compared first and ends the test on a mismatch, so the dereference of kind below
    // is reached only when both sides hold a value.
    ASSERT_EQ(made.has_value(), kind.has_value()) << rawValue(action);
    if (made) {
      EXPECT_EQ(made->kind, *kind) << rawValue(action);
    }
  }
  DiagnosticFinding app = findingWith(FindingAction::openSoftware);
  // A finding that names an application turns openSoftware into uninstall. The bundle identifier
  // alone is enough here, and after the reset below the path alone must be enough too.
  app.appBundleID = "org.example.Editor";
  EXPECT_EQ(DiagnosticChatRules::tovikAction(app)->kind, ActionKind::uninstall);
  app.appBundleID.reset();
  app.appPath = "/Applications/Editor.app";
  EXPECT_EQ(DiagnosticChatRules::tovikAction(app)->kind, ActionKind::uninstall);

  DiagnosticFinding process = findingWith(FindingAction::quitProcess);
  // With no action title the proposal still takes its title from the finding's own title. The
  // expected value also shows that the process name fills two fields, and that the secondary
  // action leaves no trace in the result.
  process.actionTitle.clear();
  process.processPID = 512;
  process.processName = "Player";
  process.secondaryAction = FindingAction::openMonitor;
  EXPECT_EQ(*DiagnosticChatRules::tovikAction(process),
            (TovikAction{"rule-1", ActionKind::quitProcess, "Title", "Detail", "Player",
                         std::nullopt, std::nullopt, 512, "Player", "85%"}));
}

TEST_F(DiagnosticChatRulesTests, AnAssistantActionBecomesAFindingOfItsKind) {
  struct Case {
    ActionKind kind;
    // Left empty for kinds that make no finding. The severity and action of such a row are not
    // checked, because the loop moves on before reaching them.
    std::optional<FindingKind> findingKind;
    FindingSeverity severity;
    FindingAction action;
    std::string cta;
  };
  // Uninstall and openSoftware lead to the same finding kind and action, so severity and button
  // text are what tell them apart. A proposal to quit a process stays at info, while cleanup and
  // uninstall are raised to warn.
  const std::vector<Case> table = {
      {ActionKind::cleanup, FindingKind::cleanup, FindingSeverity::warn,
       FindingAction::openCleanupAndScan, "act.open_cleanup"},
      {ActionKind::uninstall, FindingKind::software, FindingSeverity::warn,
       FindingAction::openSoftware, "act.see_detail"},
      {ActionKind::openSoftware, FindingKind::software, FindingSeverity::info,
       FindingAction::openSoftware, "act.open_software"},
      {ActionKind::openMonitor, FindingKind::monitor, FindingSeverity::info,
       FindingAction::openMonitor, "act.open_monitor"},
      {ActionKind::quitProcess, FindingKind::monitor, FindingSeverity::info,
       FindingAction::quitProcess, "act.quit_process"},
      {ActionKind::openSettings, FindingKind::ok, FindingSeverity::info, FindingAction::openVavavo,
       "act.open_settings"},
      {ActionKind::openDiagnostic, std::nullopt, FindingSeverity::info, FindingAction::none,
       "act.open_diagnostic"},
      {ActionKind::none, std::nullopt, FindingSeverity::info, FindingAction::none, "act.go_look"},
  };
  for (const Case& example : table) {
    TovikAction action;
    action.id = "x1";
    action.kind = example.kind;
    action.title = "Proposal";
    action.detail = "Why";
    // Checked before the loop can skip a row, so the kinds without a finding have their button
    // text covered as well.
    EXPECT_EQ(DiagnosticChatRules::cta(example.kind, language.localizer), example.cta);
    const std::optional<DiagnosticFinding> made =
        DiagnosticChatRules::finding(action, language.localizer);
    ASSERT_EQ(made.has_value(), example.findingKind.has_value()) << rawValue(example.kind);
    if (!made) {
      continue;
    }
    // The prefix is put before the proposal's own id, so "x1" becomes "ai-x1".
    EXPECT_EQ(made->id, "ai-x1");
    EXPECT_EQ(made->kind, *example.findingKind) << rawValue(example.kind);
    EXPECT_EQ(made->severity, example.severity) << rawValue(example.kind);
    EXPECT_EQ(made->action, example.action) << rawValue(example.kind);
    EXPECT_EQ(made->actionTitle, example.cta);
    EXPECT_EQ(made->title, "Proposal");
    EXPECT_EQ(made->detail, "Why");
    EXPECT_FALSE(made->secondaryAction);
  }
}

TEST_F(DiagnosticChatRulesTests, AnUntitledQuitProposalTakesTheKindsTexts) {
  // Title and detail are left unset on purpose, so both must come from fallback texts. The title
  // falls back to a different key than the button: act.quit against act.quit_process.
  TovikAction action;
  action.id = "q";
  action.kind = ActionKind::quitProcess;
  action.appName = "Player";
  action.bundleID = "org.example.Player";
  action.appPath = "/Applications/Player.app";
  action.processPID = 77;
  action.metric = "120%";
  const DiagnosticFinding made = *DiagnosticChatRules::finding(action, language.localizer);
  EXPECT_EQ(made.title, "act.quit");
  EXPECT_EQ(made.actionTitle, "act.quit_process");
  EXPECT_EQ(made.detail, "diag.ai_action_fallback");
  EXPECT_EQ(made.processName, "Player") << "the application name stands in";
  EXPECT_EQ(made.processPID, 77);
  EXPECT_EQ(made.appPath, "/Applications/Player.app");
  EXPECT_EQ(made.appBundleID, "org.example.Player");
  EXPECT_EQ(made.metric, "120%");
  // Once the proposal has a process name of its own, that name wins over the application name used
  // above.
  action.processName = "player-bin";
  EXPECT_EQ(DiagnosticChatRules::finding(action, language.localizer)->processName, "player-bin");
}

TEST_F(DiagnosticChatRulesTests, DefaultActionsOpenTheMonitorAndTheCleanupPage) {
  // The number decides only the detail of the cleanup action here: zero gives the scanning hint,
  // and one gives the junk preview checked further down.
  const std::vector<TovikAction> none =
      DiagnosticChatRules::defaultNavigationActions(0, language.localizer);
  ASSERT_EQ(none.size(), 2U);
  EXPECT_EQ(none[0].kind, ActionKind::openMonitor);
  EXPECT_EQ(none[0].title, "act.open_monitor");
  EXPECT_EQ(none[0].detail, "diag.ok_card_detail");
  EXPECT_EQ(none[1].kind, ActionKind::cleanup);
  EXPECT_EQ(none[1].title, "act.open_cleanup");
  EXPECT_EQ(none[1].detail, "cleanup.scanning_hint");
  EXPECT_FALSE(none[1].appPath || none[1].processPID || none[1].metric);
  const std::vector<TovikAction> some =
      DiagnosticChatRules::defaultNavigationActions(1, language.localizer);
  EXPECT_EQ(some[1].detail, "diag.junk_preview");
  // Ids must differ within one list and also between two calls, so a caller cannot find a default
  // action again by an id from an earlier call.
  EXPECT_NE(none[0].id, none[1].id);
  EXPECT_NE(none[0].id, some[0].id);
}

TEST_F(DiagnosticChatRulesTests, TheSummaryTakesTheFirstRuleThatApplies) {
  // The report is built up from the weakest rule to the strongest, and each new condition has to
  // override the one before. Read from the end, the order is: incomplete monitor evidence, partial
  // cleanup, a narrative with text, then the counts by severity.
  DiagnosticReport report;
  // Must be true here, because incomplete evidence outranks every other text, as the last step on
  // this report shows.
  report.monitorEvidenceIsComplete = true;
  report.findings = {findingWith(FindingAction::none, FindingSeverity::high)};
  EXPECT_EQ(DiagnosticChatRules::chatSummary(report, language.localizer),
            "diag.chat_issues(diag.chat_high(1))");
  // Two warnings join the one high finding, giving the counts 1 and 2. Before this the warn part
  // was left out altogether instead of being shown as zero.
  report.findings.push_back(findingWith(FindingAction::none, FindingSeverity::warn));
  report.findings.push_back(findingWith(FindingAction::none, FindingSeverity::warn));
  EXPECT_EQ(DiagnosticChatRules::chatSummary(report, language.localizer),
            "diag.chat_issues(diag.chat_high(1), diag.chat_warn(2))");
  // The language changes the separator between the parts from a comma and space to the ideographic
  // comma. The keys and counts stay the same.
  language.setLanguage("zh-Hans");
  EXPECT_EQ(DiagnosticChatRules::chatSummary(report, language.localizer),
            "diag.chat_issues(diag.chat_high(1)\u3001diag.chat_warn(2))");
  report.aiNarrative = " \n\n ";
  EXPECT_EQ(DiagnosticChatRules::chatSummary(report, language.localizer),
            "diag.chat_issues(diag.chat_high(1)\u3001diag.chat_warn(2))")
      << "a blank narrative counts as none";
  // Outer whitespace is trimmed and the run of line breaks between the sentences becomes a single
  // space, so the answer is one line.
  report.aiNarrative = "\n  First line.\n\n\nSecond line.  \n";
  EXPECT_EQ(DiagnosticChatRules::chatSummary(report, language.localizer),
            "First line. Second line.");
  // The narrative is still set, so this shows that a partial cleanup measurement hides it.
  report.cleanupIsPartial = true;
  EXPECT_EQ(DiagnosticChatRules::chatSummary(report, language.localizer),
            "diag.find.cleanup_partial_detail");
  report.monitorEvidenceIsComplete = false;
  EXPECT_EQ(DiagnosticChatRules::chatSummary(report, language.localizer),
            "diag.find.metrics_unknown_detail");

  DiagnosticReport calm;
  // With no findings at all the answer is the mild text. A lone info finding gives the same, since
  // it is neither high nor warn. The all-clear text needs a finding whose kind is ok.
  calm.monitorEvidenceIsComplete = true;
  EXPECT_EQ(DiagnosticChatRules::chatSummary(calm, language.localizer), "diag.chat_mild");
  calm.findings = {findingWith(FindingAction::none)};
  EXPECT_EQ(DiagnosticChatRules::chatSummary(calm, language.localizer), "diag.chat_mild");
  calm.findings.back().kind = FindingKind::ok;
  EXPECT_EQ(DiagnosticChatRules::chatSummary(calm, language.localizer), "diag.chat_ok");
}

TEST_F(DiagnosticChatRulesTests, LongNarrativesAreCutByUserPerceivedCharacters) {
  DiagnosticReport report;
  report.monitorEvidenceIsComplete = true;
  // Each piece is one character of several bytes: an ideograph and a family emoji.
  for (const std::string_view piece : {"磁", "👨‍👩‍👧"}) {
    // The text is exactly at the limit: 110 pieces, a line break run that becomes one space, and
    // 109 pieces make 220 characters. The limit applies after the whitespace is joined, as the raw
    // text has 221.
    std::string exact;
    for (int index = 0; index < 110; ++index) {
      exact += piece;
    }
    exact += "\n\n";
    for (int index = 0; index < 109; ++index) {
      exact += piece;
    }
    report.aiNarrative = exact;
    const std::string whole = DiagnosticChatRules::chatSummary(report, language.localizer);
    EXPECT_EQ(Text::characterCount(whole), 220U);
    EXPECT_EQ(whole.find('\n'), std::string::npos);
    // One more piece makes 221 characters, which is over the limit. The cut goes down to 200
    // characters plus an ellipsis, hence 201, and not to 220. A count of bytes or code points
    // would split the emoji, which is several code points held together by joiners.
    report.aiNarrative = exact + std::string(piece);
    const std::string cut = DiagnosticChatRules::chatSummary(report, language.localizer);
    EXPECT_EQ(Text::characterCount(cut), 201U);
    EXPECT_TRUE(cut.ends_with("\u2026"));
    EXPECT_EQ(cut, Text::characterPrefix(whole, 200) + "\u2026");
  }
}

TEST_F(DiagnosticChatRulesTests, TheBuiltInTablesWordTheAnswerInBothLanguages) {
  // A second fixture with the shipped tables is used beside the echoing one, so the real wording,
  // the counts and the separator are checked together.
  testing::LanguageFixture builtIn(testing::builtInTables());
  DiagnosticReport report;
  report.monitorEvidenceIsComplete = true;
  report.findings = {findingWith(FindingAction::none, FindingSeverity::high),
                     findingWith(FindingAction::none, FindingSeverity::warn)};
  builtIn.setLanguage("en");
  EXPECT_EQ(DiagnosticChatRules::chatSummary(report, builtIn.localizer),
            "The health check found 1 urgent, 1 to watch.");
  builtIn.setLanguage("zh-Hans");
  EXPECT_EQ(DiagnosticChatRules::chatSummary(report, builtIn.localizer),
            "体检发现 1 项紧急、1 项需留意。");
}

}  // namespace
}  // namespace corvane

// The assistant's part of a health scan as plain functions: the prompt piece by piece, the
// application lines, the choice of the narrative, the merge of the assistant's findings and the
// recorded reply.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiagnosticScanFixture.hpp"
#include "Services/Diagnostic/DiagnosticNarrative.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"

namespace corvane {
namespace {

using testing::action;

// Checks the pure functions that turn a scan report into a prompt and an assistant's reply back
// into report changes. The constants below are the expected prompt in order, and they are joined
// and compared as one whole string, so a change of wording in the prompt must be mirrored here.
// The later tests work on a small rule report that apply changes in place: it sets the narrative,
// merges findings and rewrites the summary line, and it hands back the actions it used.
const std::string opening =
    "Analysis and suggestions only — never delete files or claim cleanup/uninstall done.\n"
    "Output tovik-json actions (no long essay).\n"
    "summary = one friendly sentence; max 5 actions; title/detail casual.\n"
    "Even if nothing urgent, give 1–2 clickable actions (open_monitor / cleanup) + a human "
    "summary.\n\n";
const std::string englishBlock =
    "【Language · REQUIRED — override any Chinese in this prompt】\nAll user-visible text MUST be "
    "natural English only (body, summary, title, detail, button labels, status lines). Do NOT "
    "reply in Chinese. Do NOT mix Chinese characters into the body. Keep JSON keys (type, "
    "summary, actions, title, detail, …) as specified; values in English.";
const std::string chineseBlock =
    "【语言 · "
    "强制】所有用户可见文案必须用简体中文（正文、summary、title、detail）。禁止英文整段回复。";
// Ends right after the colon, because the yes or no word is joined on directly and afterTight
// supplies the full stop that follows it. This text stays English in the Chinese prompt as well,
// where just the language block and that one word change.
const std::string bounds =
    "\n\n【Diagnostic bounds】\n- Focus: slowness, memory/CPU stress, truly tight disk, "
    "reclaimable junk/Trash.\n- Large apps alone are not problems — no uninstall for size-only; "
    "not priority alerts.\n- uninstall only if rules already suggest it or disk is tight — copy "
    "must say optional/preview.\n- If disk not tight: no uninstall for large apps; open_monitor / "
    "cleanup / open_diagnostic only.\n- Disk tight now: ";
const std::string afterTight =
    ".\n- cleanup/uninstall buttons = open preview only.\n- Only names/bundleIDs from the lists; "
    "no invented paths/GB.\n\n【Rule findings】\n";
const std::string appsHeading = "\n\n【Apps name|bundle|size (no paths)】\n";

// With the default of 0 bytes the application's line has two fields, name and bundle. A size adds
// a third.
InstalledApp app(const std::string& name, std::uint64_t bytes = 0) {
  InstalledApp made;
  made.name = name;
  made.bundleIdentifier = "com.example." + name;
  made.path = "/Applications/" + name + ".app";
  made.bytes = bytes;
  return made;
}

TEST(DiagnosticNarrativeTests, ThePromptIsBuiltPieceByPiece) {
  const Clock::WallTime now = ManualClock().now();
  MonitorSnapshot roomy = testing::healthySnapshot(now);
  MonitorSnapshot tight = roomy;
  // Leaves 10 GB free on the system volume, which is enough to turn the answer to yes.
  tight.disks.front().free = 10'000'000'000;
  // A disk image alone on the list does not hide the system volume's state.
  MonitorSnapshot imageOnly = tight;
  // The tight system volume stays first in the list. The added image has 900 GB of 1 TB free, so
  // an answer taken from the last or the roomiest volume would be no, while the row expects yes.
  imageOnly.disks.push_back(
      testing::diskVolume("Image", "/media/image", DiskVolumeKind::diskImage, 1e12, 9e11));
  struct Row {
    const char* name;
    // Held by reference, so the snapshots must be named variables that live as long as the rows.
    const MonitorSnapshot& snapshot;
    AppLanguage language;
    std::string block;
    std::string answer;
  };
  const std::vector<Row> rows = {
      {"English, roomy", roomy, AppLanguage::english, englishBlock, "no"},
      {"English, tight", tight, AppLanguage::english, englishBlock, "yes"},
      {"Chinese, tight", imageOnly, AppLanguage::chinese, chineseBlock, "是"},
      {"Chinese, roomy", roomy, AppLanguage::chinese, chineseBlock, "否"},
  };
  const std::vector<InstalledApp> apps = {app("Alpha"), app("Beta")};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The context goes in unchanged, with its own line break, and the prompt ends on the last
    // application without a trailing line break.
    EXPECT_EQ(DiagnosticNarrative::prompt("CONTEXT\nLINES", row.snapshot, apps, row.language),
              opening + row.block + bounds + row.answer + afterTight + "CONTEXT\nLINES" +
                  appsHeading + "Alpha|com.example.Alpha\nBeta|com.example.Beta");
  }
  // The heading is kept even when the list is empty, so the prompt then ends with the heading's
  // own line break.
  EXPECT_TRUE(DiagnosticNarrative::prompt("C", roomy, {}, AppLanguage::english)
                  .ends_with("C" + appsHeading))
      << "no application, no line";
}

TEST(DiagnosticNarrativeTests, OnlyTheFirstFifteenApplicationsAreListedWithoutPaths) {
  std::vector<InstalledApp> apps;
  for (int index = 0; index < 40; ++index) {
    apps.push_back(app("App" + std::to_string(index)));
  }
  // One sized application among unsized ones shows both line forms in the same list.
  apps[1].bytes = 2'000'000;
  const std::string lines = DiagnosticNarrative::appLines(apps);
  const std::vector<std::string> split = testing::textLines(lines);
  // Stops the test here on a wrong count, since the checks below index into the lines. Forty
  // applications go in and App0 to App14 come out, in their given order.
  ASSERT_EQ(split.size(), 15U);
  EXPECT_EQ(split.front(), "App0|com.example.App0");
  // The size is taken from formattedSize, so this test does not fix how sizes are written.
  EXPECT_EQ(split[1], "App1|com.example.App1|" + apps[1].formattedSize());
  EXPECT_EQ(split.back(), "App14|com.example.App14");
  EXPECT_FALSE(lines.ends_with("\n"));
  // Each application made by app() has a path under /Applications, so a leaked path would be
  // found.
  EXPECT_EQ(lines.find("/Applications"), std::string::npos);
}

TEST(DiagnosticNarrativeTests, TheNarrativeIsTheFirstProseCandidateThatReadsAsASentence) {
  struct Row {
    const char* display;
    const char* summary;
    const char* content;
    const char* narrative;
  };
  // The candidates are tried as display, summary, content. A brace or a code fence rules a text
  // out, and so does a length under four characters. The accented row is nine bytes and six code
  // points but three visible characters, so it is too short. When no candidate passes, the display
  // text is returned as it is, which gives "Hi" in one row and an empty text in another.
  const std::vector<Row> rows = {
      {"Everything is calm.", "Summary.", "Content.", "Everything is calm."},
      {"Keep {this} in mind", "One friendly sentence.", "Content.", "One friendly sentence."},
      {"Hi", "", "A longer content text.", "A longer content text."},
      // Four characters are enough, counted as people see them.
      {"内存正常", "Summary.", "Content.", "内存正常"},
      {"e\u0301e\u0301e\u0301", "", "Fallback text.", "Fallback text."},
      {"Hi", "{x}", "Ok", "Hi"},
      {"", "{x}", "{y}", ""},
      {"```tovik-json\n{\"summary\":\"s\"}\n```", "", "Plain words here.", "Plain words here."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.display);
    EXPECT_EQ(DiagnosticNarrative::chooseNarrative(row.display, row.summary, row.content),
              row.narrative);
  }
}

TEST(DiagnosticNarrativeTests, TheRecordedReplyCountsTheParsedActions) {
  AIMessage reply;
  reply.content = "Answer";
  // Without parsed actions the content is returned bare, with no count of zero added.
  EXPECT_EQ(DiagnosticNarrative::rawReply(reply), "Answer");
  reply.actions = {action("1", TovikAction::Kind::openMonitor, "a"),
                   action("2", TovikAction::Kind::cleanup, "b"),
                   action("3", TovikAction::Kind::openSoftware, "c")};
  EXPECT_EQ(DiagnosticNarrative::rawReply(reply), "Answer\n\n/* parsed actions: 3 */");
}

class DiagnosticNarrativeApplyTests : public ::testing::Test {
 protected:
  testing::DiagnosticFixture fixture;
  // Keeps a pointer into the fixture, so the fixture has to be declared before it.
  TovikActionGuard::QuitContext quit{&fixture.processes.applications(), 1};

  static DiagnosticFinding rule(std::string id, std::string title, FindingSeverity severity) {
    DiagnosticFinding finding;
    finding.id = std::move(id);
    finding.kind = FindingKind::cleanup;
    finding.severity = severity;
    finding.title = std::move(title);
    return finding;
  }
  // One warning and one info finding, none of them high. The summary "rules" is a marker: if it is
  // still there after apply, the summary was not rewritten.
  DiagnosticReport ruleReport() const {
    DiagnosticReport report;
    report.findings = {rule("junk-warn", "Junk", FindingSeverity::warn),
                       rule("trash-bin", "Trash", FindingSeverity::info)};
    report.summaryLine = "rules";
    return report;
  }
  std::vector<TovikAction> apply(const AIMessage& reply, DiagnosticReport& report) {
    return DiagnosticNarrative::apply(reply, report, {}, quit, fixture.language.localizer);
  }
  // With no actions given, whatever apply returns must have been read from the content.
  static AIMessage reply(std::string content, std::vector<TovikAction> actions = {}) {
    AIMessage message;
    message.role = AIMessage::Role::assistant;
    message.content = std::move(content);
    message.actions = std::move(actions);
    return message;
  }
};

TEST_F(DiagnosticNarrativeApplyTests, TheNarrativeIsTaggedOnce) {
  DiagnosticReport report = ruleReport();
  EXPECT_TRUE(apply(reply("All calm here."), report).empty());
  // The test localizer answers with the key itself, so the tag appears as "diag.ai_tag" with no
  // space after it.
  EXPECT_EQ(report.aiNarrative, "diag.ai_tagAll calm here.");
  EXPECT_EQ(report.summaryLine, "rules") << "no actions, the rules' summary stays";
  EXPECT_EQ(testing::findingIds(report), (std::vector<std::string>{"junk-warn", "trash-bin"}));

  (void)apply(reply("diag.ai_tag already tagged"), report);
  // A text that already starts with the tag is taken over unchanged, and it replaces the narrative
  // of the call before.
  EXPECT_EQ(report.aiNarrative, "diag.ai_tag already tagged");

  report.aiNarrative = "earlier";
  (void)apply(reply(""), report);
  EXPECT_EQ(report.aiNarrative, "earlier") << "an empty narrative changes nothing";
}

TEST_F(DiagnosticNarrativeApplyTests, AnAssistantFindingReplacesTheRuleFindingOfItsTitle) {
  DiagnosticReport report = ruleReport();
  const std::vector<TovikAction> actions =
      apply(reply("Two things.", {action("a1", TovikAction::Kind::cleanup, "Junk"),
                                  action("a2", TovikAction::Kind::openMonitor, "Watch load"),
                                  action("a3", TovikAction::Kind::openDiagnostic, "Rescan")}),
            report);
  EXPECT_EQ(actions.size(), 3U);
  // Finding ids are "ai-" plus the action's id, and they go before the rule findings that remain.
  // a1 has the title "Junk" and pushes out junk-warn. a3 only opens the diagnostic, so it gives no
  // finding, yet it is still among the three returned actions.
  EXPECT_EQ(testing::findingIds(report), (std::vector<std::string>{"ai-a1", "ai-a2", "trash-bin"}));
  // Computed from the merged findings, because the replaced warning no longer counts.
  const std::string line = DiagnosticScanEngine::statusSummaryLine(
      report.findings, report.highCount(), report.warnCount(), fixture.language.localizer);
  // The last two numbers are the assistant's findings and the remaining rule findings, here 2 and
  // 1.
  EXPECT_EQ(report.summaryLine, "diag.summary.ai_rules(" + line + ",2,1)");
}

TEST_F(DiagnosticNarrativeApplyTests, ActionsComeFromTheActionBlockWhenTheMessageHasNone) {
  DiagnosticReport report = ruleReport();
  // The braces in the prose rule it out as a narrative, so the summary inside the action block has
  // to be used.
  const std::string content =
      "Keep {this} in mind\n```tovik-json\n{\"summary\":\"Trash is big.\",\"actions\":[{\"type\":"
      "\"cleanup\",\"title\":\"Trash\",\"detail\":\"Empty it\"}]}\n```";
  const std::vector<TovikAction> actions = apply(reply(content), report);
  ASSERT_EQ(actions.size(), 1U);
  EXPECT_EQ(report.aiNarrative, "diag.ai_tagTrash is big.");
  ASSERT_EQ(report.findings.size(), 2U);
  // The block gives its action no id, so just the prefix can be checked.
  EXPECT_TRUE(report.findings.front().id.starts_with("ai-"));
  // The action's title "Trash" pushed out trash-bin, which leaves one finding of each origin.
  EXPECT_EQ(report.findings.back().id, "junk-warn");
  EXPECT_TRUE(report.summaryLine.ends_with(",1,1)"));
}

TEST_F(DiagnosticNarrativeApplyTests, ActionsThatGiveNoFindingStillRewriteTheSummary) {
  DiagnosticReport report = ruleReport();
  (void)apply(reply("Fine.", {action("a1", TovikAction::Kind::openDiagnostic, "Rescan")}), report);
  EXPECT_EQ(testing::findingIds(report), (std::vector<std::string>{"junk-warn", "trash-bin"}));
  // What triggers the rewrite is that there are actions, not that there are findings: 0 from the
  // assistant and 2 from the rules.
  EXPECT_TRUE(report.summaryLine.ends_with(",0,2)"));
}

}  // namespace
}  // namespace corvane

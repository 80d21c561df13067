// The health scan on virtual time: reuse of a fresh result, scans overtaken or stopped in their
// junk phase, the phase texts, and the refresh of the published report between scans; every
// scenario gives back each diagnostic sampling token it took.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiagnosticScanFixture.hpp"
#include "Foundation/Localization/ScanProgressL10n.hpp"
#include "Services/Diagnostic/DiagnosticChatRules.hpp"

namespace corvane {
namespace {

using testing::action;
using testing::DiagnosticScanRig;
using Property = DiagnosticScanService::Property;

// Records the published properties in the order they were announced, and the phase texts.
struct Announcements {
  // The callback captures `this`, so an instance must stay where it was built. It hears only what
  // is announced after its construction, which is why scenarios create it at the exact point from
  // which announcements should count.
  explicit Announcements(DiagnosticScanService& service)
      : service_(service), connection_(service.changed().connect([this](Property property) {
          properties.push_back(property);
          if (property == Property::phaseHint) {
            // The announcement names a property but carries no value, so the text is read back
            // here. The recorded phase is therefore what a listener would see at that moment.
            phases.push_back(service_.phaseHint());
          }
        })) {}
  [[nodiscard]] bool saw(Property property) const {
    return std::find(properties.begin(), properties.end(), property) != properties.end();
  }
  std::vector<Property> properties;
  std::vector<std::string> phases;

 private:
  DiagnosticScanService& service_;
  // Declared after the two vectors, so it is made once they exist and destroyed before them. The
  // callback never finds a vector that is not there.
  Connection connection_;
};

// A scan with the assistant whose reply carries a narrative and one action titled `title`.
void assistedScan(DiagnosticScanRig& rig, const std::string& title) {
  // The first argument asks for the assistant, the second forces a scan even when a fresh result
  // exists.
  auto slot = rig.start(true, true);
  // The request has to be pending before it can be answered. The wait takes a count, the reply an
  // index, so request 1 is answered as number 0.
  rig.awaitRequest(1);
  rig.chat.reply(0, "All is calm on this machine.",
                 {action("a1", TovikAction::Kind::openMonitor, title)});
  const DiagnosticChatResult result = rig.await(slot);
  // The scenarios that expect the assistant's work to be dropped would pass without proof if it
  // had never arrived, so its arrival is checked here.
  EXPECT_TRUE(result.report.aiNarrative.has_value());
}

// Both traces must be present: the narrative, and the finding made from action "a1", which gets
// the id "ai-a1" and stands first. The empty check comes before front(), which needs an element.
bool keepsAssistantWork(const DiagnosticReport& report) {
  return report.aiNarrative.has_value() && !report.findings.empty() &&
         report.findings.front().id == "ai-a1";
}

struct Scenario {
  std::string name;
  // A function rather than a value, so the tables are built when the test makes the rig for this
  // row.
  std::function<testing::Tables()> tables;
  // Returns void because the ASSERT macros leave the function they stand in. A failed ASSERT ends
  // this scenario only, and the caller still checks the tokens.
  std::function<void(DiagnosticScanRig&)> run;
};

// Both languages share one echoing table, so a looked-up text comes back as its key and scenarios
// can compare with "chat.stopped" or "diag.phase.junk". A language change alters no such text
// here; scenarios that need real translations use the built-in tables.
testing::Tables echoTables() {
  return {{"en", testing::echoStringTable()}, {"zh-Hans", testing::echoStringTable()}};
}

// Built once, on the first call. The lambdas capture nothing and work on the rig they are handed,
// so no state passes from one scenario to the next.
const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> rows = {
      {"a fresh result is reused without measuring, storing or scanning state", echoTables,
       [](DiagnosticScanRig& rig) {
         // A busy processor and a process at 90% give the first scan something to find, which the
         // ASSERT on its findings then confirms.
         rig.monitor->shape = [](MonitorSnapshot& snapshot) {
           snapshot.cpu->totalUsage = 0.95;
           snapshot.topCPU = {TopProcess(4242, "indexer", 90)};
         };
         rig.junk.groups = {testing::junkGroup(CleanupCategory::userCache, 3'000'000'000)};
         const DiagnosticChatResult first = rig.scanned();
         ASSERT_FALSE(first.report.findings.empty());
         // The first scan's records are removed so that the later existence check can tell whether
         // the reuse wrote anything.
         std::filesystem::remove_all(rig.recordsFolder());
         // Makes the coming reads stale. With 5 reads so far the mark is 8, and the reuse must
         // bring the count to at least 8 before it answers.
         rig.monitor->staleReads = rig.monitor->reads + 3;
         Announcements announced(*rig.service);
         const DiagnosticChatResult reused = rig.scanned(false, false);
         // Still 1 from the first scan, as is the inventory count: the reuse measured neither junk
         // nor applications.
         EXPECT_EQ(rig.junk.started, 1);
         EXPECT_EQ(rig.inventoryRuns, 1);
         EXPECT_LE(reused.actions.size(), DiagnosticScanService::actionLimit);
         EXPECT_FALSE(reused.actions.empty());
         EXPECT_FALSE(announced.saw(Property::isScanning));
         EXPECT_FALSE(announced.saw(Property::phaseHint));
         EXPECT_FALSE(std::filesystem::exists(rig.recordsFolder())) << "nothing is stored";
         EXPECT_GE(rig.monitor->reads, rig.monitor->staleReads) << "waited for fresh samples";
         // One sampling for the scan and one for the reuse, which also needs live samples.
         EXPECT_EQ(rig.monitor->begun, 2);
       }},
      {"a report without findings is never fresh", echoTables,
       [](DiagnosticScanRig& rig) {
         EXPECT_FALSE(rig.service->hasFreshResult());
         (void)rig.scanned(false, false);
         // The request was not forced, yet it ran a scan because there was no earlier result to
         // reuse.
         EXPECT_EQ(rig.junk.started, 1);
         EXPECT_TRUE(rig.service->hasFreshResult());
         // Virtual time, so nothing waits. A result that was fresh right after its scan no longer
         // counts as fresh 600 seconds later.
         rig.clock->advance(std::chrono::seconds(600));
         EXPECT_FALSE(rig.service->hasFreshResult());
       }},
      {"a forced scan overtakes one in its junk phase", echoTables,
       [](DiagnosticScanRig& rig) {
         // The gate must be in place before the scan starts. It keeps the older scan in its junk
         // phase, while the newer one below finishes with the gate still closed.
         const std::shared_ptr<testing::Gate> held = rig.junk.hold();
         auto older = rig.start(false, true);
         ASSERT_TRUE(rig.pumpUntil([&] { return rig.junk.started == 1; }));
         const DiagnosticChatResult newer = rig.scanned();
         EXPECT_TRUE(newer.report.wasScanned());
         // Subscribed after the newer scan has finished, so whatever is recorded could only come
         // from the older one.
         Announcements announced(*rig.service);
         held->open();
         const DiagnosticChatResult overtaken = rig.await(older);
         EXPECT_TRUE(announced.properties.empty()) << "the older scan publishes nothing";
         // The overtaken caller still gets an answer, but one taken from the report the newer scan
         // published, hence the same summary and scan time.
         EXPECT_EQ(overtaken.summary,
                   DiagnosticChatRules::chatSummary(rig.service->report(), rig.language.localizer));
         EXPECT_EQ(overtaken.report.scannedAt, rig.service->report().scannedAt);
         // Counts the published findings that translate into a chat action. The overtaken answer
         // must offer exactly that many, with nothing added to fill the list.
         std::size_t buttons = 0;
         for (const DiagnosticFinding& finding : rig.service->report().findings) {
           buttons += DiagnosticChatRules::tovikAction(finding) ? 1 : 0;
         }
         EXPECT_EQ(overtaken.actions.size(), buttons) << "the published report's list, no defaults";
         EXPECT_EQ(rig.inventoryRuns, 1) << "the overtaken scan lists no applications";
         EXPECT_FALSE(rig.service->isScanning());
       }},
      {"cancelling in the junk phase stops the scan", echoTables,
       [](DiagnosticScanRig& rig) {
         const std::shared_ptr<testing::Gate> held = rig.junk.hold();
         CancellationSource stop;
         auto slot = rig.start(false, true, stop.get_token());
         ASSERT_TRUE(rig.pumpUntil([&] { return rig.junk.started == 1; }));
         EXPECT_TRUE(rig.service->isScanning());
         // The stop is requested while the gate is still closed, so it is already set when the
         // junk phase ends. Opening the gate first could let the scan move on to the applications.
         stop.request_stop();
         held->open();
         const DiagnosticChatResult stopped = rig.await(slot);
         EXPECT_EQ(stopped.summary, "chat.stopped");
         EXPECT_TRUE(stopped.actions.empty());
         EXPECT_FALSE(stopped.report.wasScanned());
         EXPECT_FALSE(rig.service->isScanning());
         EXPECT_EQ(rig.service->phaseHint(), "");
         // Listing the applications comes after the junk phase, so a scan stopped there never
         // reaches it.
         EXPECT_EQ(rig.inventoryRuns, 0);
         EXPECT_FALSE(std::filesystem::exists(rig.recordsFolder()));
       }},
      {"a service that goes mid-scan gives its sampling token back at once", echoTables,
       [](DiagnosticScanRig& rig) {
         const std::shared_ptr<testing::Gate> held = rig.junk.hold();
         (void)rig.start(false, true);
         ASSERT_TRUE(rig.pumpUntil([&] { return rig.junk.started == 1; }));
         // The gate opens but nothing is pumped before the service is destroyed, so the run is
         // left unfinished. The token must come back through the service's destruction, not
         // through the end of the scan.
         held->open();
         rig.service.reset();
         // The queue still holds the run, and at exit it goes after the monitor.
         EXPECT_TRUE(rig.tokensBalance());
       }},
      {"the phases follow the scan and an empty token shows the junk phase", echoTables,
       [](DiagnosticScanRig& rig) {
         // Two progress tokens arrive during the junk phase. The first shows its own text, and the
         // empty one brings "diag.phase.junk" back, so that key appears twice in the expected
         // list. The final empty text is the hint being cleared.
         rig.junk.tokens = {"scan.waiting", ""};
         Announcements announced(*rig.service);
         (void)rig.scanned();
         EXPECT_EQ(announced.phases,
                   (std::vector<std::string>{
                       "diag.phase.monitor", "diag.phase.junk",
                       ScanProgressL10n::localize("scan.waiting", rig.language.localizer),
                       "diag.phase.junk", "diag.phase.apps", "diag.phase.pack", ""}));
       }},
      {"the phase follows a language change during the scan", testing::builtInTables,
       [](DiagnosticScanRig& rig) {
         Localizer& localizer = rig.language.localizer;
         // An empty token shows the junk phase's own key; another token its progress text.
         for (const std::string token : {"", "scan.waiting"}) {
           SCOPED_TRACE(token);
           // The previous pass left the language at Chinese, so each pass starts again from
           // English.
           rig.language.setLanguage("en");
           rig.junk.tokens = {token};
           const std::shared_ptr<testing::Gate> held = rig.junk.hold();
           auto slot = rig.start(false, true);
           // Looks the text up anew at each call, so it follows the current language, whereas
           // `english` below keeps a copy from before the change.
           const auto shown = [&] {
             return token.empty() ? localizer.string("diag.phase.junk")
                                  : ScanProgressL10n::localize(token, localizer);
           };
           const std::string english = shown();
           ASSERT_TRUE(rig.pumpUntil([&] { return rig.service->phaseHint() == english; }));
           rig.language.setLanguage("zh-Hans");
           // Guards the next check: if both languages had the same text, a hint that ignored the
           // change would pass.
           EXPECT_NE(shown(), english);
           // Nothing is pumped after the language change and the gate is still closed, so the hint
           // must follow the language without waiting for another progress token.
           EXPECT_EQ(rig.service->phaseHint(), shown());
           held->open();
           (void)rig.await(slot);
           EXPECT_EQ(rig.service->phaseHint(), "");
         }
       }},
      {"before any scan the refresh only re-localizes the not-scanned line", testing::builtInTables,
       [](DiagnosticScanRig& rig) {
         const std::string english = rig.service->report().summaryLine;
         // Changed before subscribing, so the list below holds what the refreshes announce and not
         // what the language change itself may cause.
         rig.language.setLanguage("zh-Hans");
         Announcements announced(*rig.service);
         rig.service->refreshCachedReport();
         EXPECT_NE(rig.service->report().summaryLine, english);
         EXPECT_EQ(rig.service->report().summaryLine,
                   rig.language.localizer.string("diag.not_scanned"));
         EXPECT_TRUE(rig.service->report().findings.empty()) << "the rules never ran";
         EXPECT_FALSE(rig.service->report().wasScanned());
         // The line is already in Chinese by now, so this second refresh changes nothing and
         // announces nothing. One announcement is expected for the two calls.
         rig.service->refreshCachedReport();
         EXPECT_EQ(announced.properties, std::vector<Property>{Property::report});
       }},
      {"the assistant's work survives a refresh in the same language", testing::builtInTables,
       [](DiagnosticScanRig& rig) {
         assistedScan(rig, "Watch the processor");
         rig.clock->advance(std::chrono::seconds(2));
         rig.service->refreshCachedReport();
         EXPECT_TRUE(keepsAssistantWork(rig.service->report()));
       }},
      {"after a language change the refresh drops the assistant's work", testing::builtInTables,
       [](DiagnosticScanRig& rig) {
         assistedScan(rig, "Watch the processor");
         // Nothing is rescanned after this. The refresh alone must notice that the English texts
         // no longer fit and replace them.
         rig.language.setLanguage("zh-Hans");
         rig.service->refreshCachedReport();
         EXPECT_FALSE(rig.service->report().aiNarrative.has_value());
         EXPECT_FALSE(
             DiagnosticScanService::languageMismatch(rig.service->report(), AppLanguage::chinese))
             << "the report is built anew in Chinese";
       }},
      {"a CJK ideograph under English drops the assistant's work", testing::builtInTables,
       [](DiagnosticScanRig& rig) {
         // The language never changes here. The ideographs in the action's title are enough to
         // make the report a mismatch under English.
         assistedScan(rig, "清理缓存");
         rig.service->refreshCachedReport();
         EXPECT_FALSE(keepsAssistantWork(rig.service->report()));
       }},
      {"an ASCII run under Chinese drops the assistant's work", echoTables,
       [](DiagnosticScanRig& rig) {
         // Set before the scan, so the mismatch comes from the texts and not from a later switch.
         // The echoing tables give ASCII keys, so the scan's own texts bring no ideographs that
         // would speak for Chinese.
         rig.language.setLanguage("zh-Hans");
         assistedScan(rig, "Watch the processor");
         rig.service->refreshCachedReport();
         EXPECT_FALSE(keepsAssistantWork(rig.service->report()));
       }},
      {"Chinese texts under Chinese keep the assistant's work", testing::builtInTables,
       [](DiagnosticScanRig& rig) {
         rig.language.setLanguage("zh-Hans");
         // The narrative from assistedScan is still English, yet the work is kept: an English
         // narrative alone does not count as a mismatch under Chinese.
         assistedScan(rig, "留意处理器");
         rig.service->refreshCachedReport();
         EXPECT_TRUE(keepsAssistantWork(rig.service->report()));
       }},
  };
  return rows;
}

TEST(DiagnosticScanServiceTests, Scenarios) {
  for (const Scenario& scenario : scenarios()) {
    SCOPED_TRACE(scenario.name);
    // A new rig for each row gives it its own clock, service and counters.
    DiagnosticScanRig rig(scenario.tables());
    scenario.run(rig);
    // Runs even when the scenario left early on a failed ASSERT, and also after the one that
    // destroys its service.
    EXPECT_TRUE(rig.tokensBalance());
  }
}

TEST(DiagnosticScanServiceTests, TheLanguageTestLooksForIdeographsAndASCIIWords) {
  // Puts the title in a single finding and leaves its detail empty, so nothing stands between
  // title and summary when they are read together.
  const auto report = [](std::string title, std::string summary) {
    DiagnosticReport made;
    DiagnosticFinding finding;
    finding.title = std::move(title);
    made.findings = {finding};
    made.summaryLine = std::move(summary);
    return made;
  };
  struct Row {
    DiagnosticReport report;
    AppLanguage language;
    bool mismatch;
  };
  // The ideographs in the English rows are U+4E00 and U+9FFF, the two ends of the range. Split
  // over title and summary, the bytes E4 B8 and 80 join into U+4E00 and count, while an "x"
  // between them breaks the character. Under Chinese, one ideograph outweighs the word "Disk";
  // without any, "Disk" and "abc" are a mismatch, but three letters with digits are not, nor are
  // single ASCII letters between accented ones.
  const std::vector<Row> rows = {
      {report("Memory", "Healthy"), AppLanguage::english, false},
      {report("Memory", "一"), AppLanguage::english, true},
      {report("鿿", ""), AppLanguage::english, true},
      // U+4DFF and U+A000 lie just outside the range.
      {report("\u4dff\ua000", "ok"), AppLanguage::english, false},
      // Bytes that are not UTF-8 are no ideograph.
      {report("\xe4\xb8", "x\x80"), AppLanguage::english, false},
      // Title and summary are read as one text.
      {report("\xe4\xb8", "\x80"), AppLanguage::english, true},
      {report("内存", "Disk"), AppLanguage::chinese, false},
      {report("Disk", "abc"), AppLanguage::chinese, true},
      {report("abc", "1234"), AppLanguage::chinese, false},
      {report("Ünïcödé", ""), AppLanguage::chinese, false},
      {report("", ""), AppLanguage::chinese, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.report.findings.front().title + row.report.summaryLine);
    EXPECT_EQ(DiagnosticScanService::languageMismatch(row.report, row.language), row.mismatch);
  }
}

TEST(DiagnosticScanServiceTests, OnlyTheFirstEightFindingsAreJudged) {
  DiagnosticReport report;
  report.findings.resize(9);
  // Index 8 is the ninth finding, just past the limit, so its Chinese title is ignored.
  report.findings[8].title = "中文";
  EXPECT_FALSE(DiagnosticScanService::languageMismatch(report, AppLanguage::english));
  // Index 7 is the eighth finding and still counts. The text sits in the detail this time, which
  // shows that details are judged as well as titles.
  report.findings[7].detail = "中文";
  EXPECT_TRUE(DiagnosticScanService::languageMismatch(report, AppLanguage::english));
}

}  // namespace
}  // namespace corvane

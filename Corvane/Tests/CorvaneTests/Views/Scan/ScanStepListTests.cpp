// The scan step list's rows: the planned steps before a scan, the state of each row as a journey
// runs, stops and finishes, the count and accessibility lines, and the stage symbols.
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Model/ScanJourney.hpp>

#include "Foundation/Symbols/SymbolCatalog.hpp"
#include "Services/Artwork/ScanJourneyValue.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/Scan/CVScanJourney.hpp"
#include "Views/Scan/ScanStepList.hpp"
#include "Views/Scan/ScanViewSupport.hpp"

namespace corvane {
namespace {

using ScanStepList::RowState;
using testing::LanguageFixture;

// Only npm and brew have titles here, so rows for other stages fall back to their key. The %d
// takes the stage's count, as in "12 found".
const char* const table =
    "\"scan.stage.npm\" = \"npm\";\n"
    "\"scan.stage.brew\" = \"Homebrew\";\n"
    "\"scan.state.waiting\" = \"Waiting\";\n"
    "\"scan.state.reading\" = \"Reading\";\n"
    "\"scan.state.done\" = \"Done\";\n"
    "\"scan.state.partial\" = \"Partly read\";\n"
    "\"scan.stage_count\" = \"%d found\";\n";

// A whole second, so a test that adds milliseconds can see whether they survive a conversion.
const Clock::WallTime start{std::chrono::seconds(1'700'000'000)};

TEST(ScanStepListTests, AJourneyWithoutStagesListsThePlannedOnesAsWaiting) {
  LanguageFixture fixture(testing::Tables{{"en", table}});
  // A default journey has no stages of its own, which is what lets the planned ids through, in the
  // order given.
  const std::vector<ScanStepList::Row> rows = ScanStepList::rows(
      ScanJourneyValue{}, {"scan.stage.npm", "scan.stage.brew"}, fixture.localizer);
  // Fatal on purpose: the lines below index the rows and must not run on a shorter list.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].title, "npm");
  EXPECT_EQ(rows[1].title, "Homebrew");
  for (const ScanStepList::Row& row : rows) {
    EXPECT_EQ(row.state, RowState::waiting);
    EXPECT_FALSE(row.current);
    EXPECT_EQ(row.symbol, "terminal");
  }
  // The label joins title and state with a comma. The count would come third, but a waiting stage
  // has none.
  EXPECT_EQ(rows[1].accessibilityLabel, "Homebrew, Waiting");
}

// Drives one journey through begin, start, complete and stop, and rebuilds the rows after each
// change that matters. Rows are computed from a snapshot value, so they do not follow the journey
// by themselves.
TEST(ScanStepListTests, RowStatesFollowTheJourney) {
  LanguageFixture fixture(testing::Tables{{"en", table}});
  ScanJourney journey({"scan.stage.npm", "scan.stage.brew", "scan.stage.uv"});
  journey.begin({"scan.stage.npm", "scan.stage.brew", "scan.stage.uv"}, false, start);
  journey.start("scan.stage.npm");
  // The arguments after the id are the count, the bytes and whether the stage was only partly
  // read. The 12 comes back in the count text; the 4096 bytes do not appear in the texts checked
  // here.
  journey.complete("scan.stage.npm", 12, 4096, false);
  journey.start("scan.stage.brew");
  // The journey's own stages win over the planned ones.
  std::vector<ScanStepList::Row> rows =
      ScanStepList::rows(ScanJourneyValue::from(journey), {"scan.stage.other"}, fixture.localizer);
  // Three rows, not one: the planned "scan.stage.other" is ignored as soon as the journey has
  // stages.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].state, RowState::done);
  EXPECT_EQ(rows[0].countText, "12 found");
  EXPECT_EQ(rows[0].accessibilityLabel, "npm, Done, 12 found");
  EXPECT_TRUE(rows[1].current);
  EXPECT_EQ(rows[1].state, RowState::reading);
  // The third stage was begun with the journey but never started, so it waits while the second one
  // reads.
  EXPECT_EQ(rows[2].state, RowState::waiting);
  EXPECT_EQ(rows[2].title, "scan.stage.uv") << "a stage without a text shows its key";

  // Stopped: the active stage that had not finished waits again and is not highlighted.
  journey.stop();
  rows = ScanStepList::rows(ScanJourneyValue::from(journey), {}, fixture.localizer);
  EXPECT_FALSE(rows[1].current);
  EXPECT_EQ(rows[1].state, RowState::waiting);

  // A completed active stage counts as current only while the journey runs.
  ScanJourneyValue value = ScanJourneyValue::from(journey);
  // Set by hand, because the test needs a stage that is both completed and active. State and
  // highlight are separate: the row stays done and is still current.
  value.activeID = "scan.stage.npm";
  value.status = ScanJourney::Status::running;
  rows = ScanStepList::rows(value, {}, fixture.localizer);
  EXPECT_TRUE(rows[0].current);
  EXPECT_EQ(rows[0].state, RowState::done);
  // The active id is left in place, so the status alone takes the highlight away.
  value.status = ScanJourney::Status::complete;
  EXPECT_FALSE(ScanStepList::rows(value, {}, fixture.localizer)[0].current);
}

TEST(ScanStepListTests, APartialStageShowsItsCountWhenItHasOne) {
  LanguageFixture fixture(testing::Tables{{"en", table}});
  ScanJourneyValue value;
  value.status = ScanJourney::Status::partial;
  // Both stages are completed and partial, and partial wins over done. They differ only in the
  // count: none for npm, 3 for brew.
  value.stages = {{"scan.stage.npm", true, true, std::nullopt, std::nullopt},
                  {"scan.stage.brew", true, true, 3, std::nullopt}};
  const std::vector<ScanStepList::Row> rows = ScanStepList::rows(value, {}, fixture.localizer);
  EXPECT_EQ(rows[0].state, RowState::partial);
  // A missing count gives an empty text, not "0 found", and the accessibility label then drops its
  // third part along with the comma.
  EXPECT_TRUE(rows[0].countText.empty());
  EXPECT_EQ(rows[0].accessibilityLabel, "npm, Partly read");
  EXPECT_EQ(rows[1].countText, "3 found");
  EXPECT_EQ(rows[1].accessibilityLabel, "Homebrew, Partly read, 3 found");
}

TEST(ScanStepListTests, StageSymbolsComeFromTheIdWithoutItsStagePrefix) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"userCache", "shippingbox"},
      {"scan.stage.appData", "shippingbox"},
      {"userLogs", "doc.text"},
      {"systemLogs", "doc.text"},
      {"browsers", "safari"},
      {"xcode", "hammer"},
      {"scan.stage.brew", "terminal"},
      {"scan.stage.npm", "terminal"},
      {"node", "terminal"},
      {"scan.stage.uv", "terminal"},
      {"scan.stage.cliData", "terminal"},
      {"scan.stage.manual", "terminal"},
      {"aiApps", "cpu"},
      {"scan.stage.models", "cpu"},
      {"docker", "cube.box"},
      {"wallpaper", "photo"},
      {"installerPackages", "shippingbox.fill"},
      {"largeAppData", "folder"},
      {"scan.stage.file_metadata", "folder"},
      {"orphans", "doc.badge.gearshape"},
      {"temp", "clock"},
      {"trash", "trash"},
      {"scan.stage.conversations", "bubble.left.and.bubble.right"},
      {"scan.stage.worktrees", "arrow.triangle.branch"},
      {"scan.stage.apps", "square.grid.2x2"},
      {"scan.stage.app_sizes", "internaldrive"},
      {"scan.stage.space_map", "internaldrive"},
      {"scan.stage.verify", "checkmark.shield"},
      // Every occurrence of the prefix goes; the match is exact and case-sensitive.
      {"scan.stage.scan.stage.brew", "terminal"},
      {"Brew", "doc"},
      {"scan.stage.", "doc"},
      {"", "doc"},
  };
  // An id that matches no known stage gets "doc", so a misspelt or newly added id shows up as a
  // plain document instead of failing.
  for (const auto& [id, symbol] : cases) {
    EXPECT_EQ(ScanStepList::stageSymbol(id), symbol) << id;
    // The mapping only returns a name. This lookup catches one that the symbol catalog does not
    // contain, which comparing strings would miss.
    EXPECT_NE(SymbolCatalog::shared().find(symbol), nullptr) << symbol;
  }
}

TEST(ScanStepListTests, JourneysSurviveTheTripThroughQml) {
  ScanJourney journey({"userCache", "trash"});
  // The extra 250 ms must reappear in startedAt, which QML sees as milliseconds since the epoch in
  // a double: 1,700,000,000 s becomes 1,700,000,000,250.
  journey.begin({"userCache", "trash"}, false, start + std::chrono::milliseconds(250));
  journey.start("userCache");
  // A byte count of 2 to the power 40 does not fit in 32 bits, so a conversion that narrows it on
  // the way would break the equality checks below.
  journey.complete("userCache", 7, 1ull << 40, true);
  journey.start("trash");
  const CVScanJourney value = CVScanJourney::from(journey);
  // Equality after unpacking shows that the variant carries the whole journey, not just the
  // properties read below.
  EXPECT_EQ(QVariant::fromValue(value).value<CVScanJourney>(), value);
  EXPECT_EQ(value.status(), CVScanStatus::Status::Running);
  EXPECT_EQ(value.activeID(), QStringLiteral("trash"));
  EXPECT_EQ(value.startedAt(), 1'700'000'000'250.0);
  // A journey made in QML from the same parts is the same journey.
  const QVariantList stages{
      QVariantMap{{QStringLiteral("id"), QStringLiteral("userCache")},
                  {QStringLiteral("completed"), true},
                  {QStringLiteral("partial"), true},
                  {QStringLiteral("count"), 7},
                  {QStringLiteral("bytes"), QVariant::fromValue<quint64>(1ull << 40)}},
      QVariantMap{{QStringLiteral("id"), QStringLiteral("trash")}},
  };
  // The trash entry gives only its id. The comparison holds only if the absent completed, partial,
  // count and bytes read the same as those of a stage that was started but not finished.
  EXPECT_EQ(ScanViewSupport().journey(CVScanStatus::Status::Running, stages,
                                      QStringLiteral("trash"), 1'700'000'000'250.0),
            value);
  // What a QML page may leave out reads as a fresh, idle journey.
  const CVScanJourney odd =
      ScanViewSupport().journey(CVScanStatus::Status::Idle, {}, QString(), std::nan(""));
  // An empty active id must become no id at all, and a NaN start must become the default start
  // time, or this would differ from a default value.
  EXPECT_EQ(odd.value, ScanJourneyValue{});
  EXPECT_EQ(odd.startedAt(), 0.0);
  EXPECT_EQ(odd.activeID(), QString());
}

// Puts one stage in each of the four second-line cases, in list order: counted, partly read
// without a count, being read and untouched.
TEST(ScanStepListTests, TheSecondLineSaysReadingTheCountOrPartlyRead) {
  LanguageFixture fixture(testing::Tables{{"en", table}});
  ScanJourney journey({"scan.stage.npm", "scan.stage.brew", "scan.stage.uv", "scan.stage.other"});
  journey.begin({"scan.stage.npm", "scan.stage.brew", "scan.stage.uv", "scan.stage.other"}, false,
                start);
  // Completed without being started first; the row shows its count all the same.
  journey.complete("scan.stage.npm", 12, 4096, false);
  // With no count to show, the partial state supplies the text of the line.
  journey.complete("scan.stage.brew", std::nullopt, std::nullopt, true);
  journey.start("scan.stage.uv");
  const std::vector<ScanStepList::Row> rows =
      ScanStepList::rows(ScanJourneyValue::from(journey), {}, fixture.localizer);
  ASSERT_EQ(rows.size(), 4u);
  // Paired with the rows by position, so the order must match the ids passed to begin. The size
  // check above keeps the loop from reading past the end of this list.
  const std::vector<std::pair<CVScanStepLine::Line, std::string>> expected{
      {CVScanStepLine::Line::Count, "12 found"},
      {CVScanStepLine::Line::Partial, "Partly read"},
      {CVScanStepLine::Line::Reading, "Reading"},
      {CVScanStepLine::Line::None, ""},
  };
  for (std::size_t index = 0; index < rows.size(); ++index) {
    EXPECT_EQ(rows[index].secondLine, expected[index].first) << rows[index].id;
    EXPECT_EQ(rows[index].secondLineText, expected[index].second) << rows[index].id;
  }
}

}  // namespace
}  // namespace corvane

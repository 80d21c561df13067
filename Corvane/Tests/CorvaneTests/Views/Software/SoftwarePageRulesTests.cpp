// The software page's rules: what the workbench shows for each state of the inventory, the size
// text of an application in each interface language, the tag precedence, the tier total and the
// tool subtitle.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Views/Software/SoftwarePageRules.hpp"

namespace corvane {
namespace {

using SoftwarePageRules::Content;
using SoftwarePageRules::Facts;
using JourneyStatus = ScanJourney::Status;

// Checks the page's pure rule functions by handing them hand-built facts, applications, tier
// groups and tools and comparing the returned flags, texts and tags. Most tests walk a table of
// cases in one loop, so a new rule usually means a new row. The texts depend on the interface
// language in the process-wide defaults under "app.language", which the fixture sets to English
// before each test and removes afterwards. The size test switches that key inside its loop and
// relies on the same cleanup.
class SoftwarePageRulesTest : public ::testing::Test {
 protected:
  // The write is checked with EXPECT because the ASSERT macros return from the enclosing function
  // and cannot be used in a constructor.
  SoftwarePageRulesTest() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  // Removing the key keeps a language set by one test from reaching later tests in the same
  // process. The result is dropped on purpose, as a destructor has nothing to do with it.
  ~SoftwarePageRulesTest() override { (void)UserDefaults::standard().remove("app.language"); }
};

TEST_F(SoftwarePageRulesTest, WorkbenchContentByState) {
  struct Case {
    bool h, s;
    JourneyStatus j;
    std::optional<std::string> e;
    Content shown;
  };
  const std::optional<std::string> none;
  const std::string error = "boom";
  // Flags not named in a row stay false, so each comparison also proves that nothing else is
  // shown. Idle with nothing else set gives the entry alone; a stopped journey gives activity and
  // list together, while a partial one gives only the list. An error adds activity and error but
  // never removes a list, as the last two rows show.
  const std::vector<Case> cases = {
      {false, false, JourneyStatus::idle, none, {.entry = true}},
      {false, true, JourneyStatus::running, none, {.activity = true}},
      {false, true, JourneyStatus::idle, none, {.activity = true}},
      {false, false, JourneyStatus::stopped, none, {.activity = true, .list = true}},
      {false, false, JourneyStatus::running, none, {.list = true}},
      {false, false, JourneyStatus::complete, none, {.list = true}},
      {false, false, JourneyStatus::partial, none, {.list = true}},
      {false, false, JourneyStatus::idle, error, {.activity = true, .error = true}},
      {false, true, JourneyStatus::running, error, {.activity = true, .error = true}},
      {true, false, JourneyStatus::complete, none, {.list = true}},
      {true, false, JourneyStatus::idle, none, {.list = true}},
      {true, false, JourneyStatus::stopped, none, {.activity = true, .list = true}},
      {true, true, JourneyStatus::running, none, {.activity = true, .list = true}},
      {true,
       false,
       JourneyStatus::complete,
       error,
       {.activity = true, .error = true, .list = true}},
      {true, true, JourneyStatus::running, error, {.activity = true, .error = true, .list = true}},
  };
  for (const Case& each : cases) {
    const Facts facts{each.h, each.s, each.j, each.e};
    // The trace names the row in a failure message, since both comparisons below share the same
    // source lines for all rows.
    SCOPED_TRACE(::testing::Message() << "H=" << each.h << " S=" << each.s << " J="
                                      << static_cast<int>(each.j) << " E=" << each.e.has_value());
    EXPECT_EQ(SoftwarePageRules::content(facts, false), each.shown);
    // The hint sits under the activity card in every row but the first.
    Content hinted = each.shown;
    // Only the hint flag may differ between the two calls. In the entry row it stays false even
    // though the hint is asked for.
    hinted.hint = !each.shown.entry;
    EXPECT_EQ(SoftwarePageRules::content(facts, true), hinted);
  }
}

TEST_F(SoftwarePageRulesTest, SizeLabel) {
  InstalledApp app;
  // Sizes use decimal units: 2,500,000 / 1,000,000 gives "2.5 MB".
  app.bytes = 2'500'000;
  struct Case {
    AppSizeState state;
    bool sizing;
    std::string text;
  };
  // Only the pending state depends on the sizing flag: "Measuring…" while it is true, "Not
  // measured" when it is false. A partial size keeps its number and gains the "≥" mark, because
  // the true size may be larger.
  for (const Case& each : std::vector<Case>{
           {AppSizeState::measured, false, "2.5 MB"},
           {AppSizeState::partial, true, "≥ 2.5 MB"},
           {AppSizeState::unavailable, true, "Size unavailable"},
           {AppSizeState::pending, true, "Measuring…"},
           {AppSizeState::pending, false, "Not measured"},
       }) {
    app.sizeState = each.state;
    EXPECT_EQ(SoftwarePageRules::sizeLabel(app, each.sizing), each.text);
  }
}

// Sizes, the split line, tier totals and tool sizes are written in the interface language, down
// to the words for nothing and for bytes.
TEST_F(SoftwarePageRulesTest, SizesAreInTheInterfaceLanguage) {
  InstalledApp empty;
  empty.sizeState = AppSizeState::measured;
  InstalledApp split;
  // The label adds both parts, 900 + 60,000,000 = 60,000,900 bytes, which rounds to "60 MB". The
  // detail line lists them separately, so the 900 bytes become visible there.
  split.bytes = 900;
  split.relatedBytes = 60'000'000;
  split.sizeState = AppSizeState::partial;
  InstalledApp small = split;
  // One byte under the threshold is the largest related size that still gives no detail line.
  small.relatedBytes = InstalledApp::sizeSplitThresholdBytes - 1;
  const SoftwareTierGroup emptyTier{.tier = SoftwareSizeTier::light, .apps = {empty}};
  struct Case {
    std::string language;
    std::string emptySize, splitSize, splitDetail, tierTotal, toolBytes;
  };
  for (const Case& each : std::vector<Case>{
           {"en", "Zero KB", "≥ 60 MB", "App 900 bytes · Data 60 MB", "Zero KB", "5 bytes"},
           {"zh-Hans", "零 KB", "≥ 60 MB", "应用 900 字节 · 数据 60 MB", "零 KB", "5 字节"},
       }) {
    SCOPED_TRACE(each.language);
    // The rules must read the language on each call; a text cached from the English pass would
    // fail the Chinese one.
    ASSERT_TRUE(UserDefaults::standard().set("app.language", each.language).hasValue());
    EXPECT_EQ(SoftwarePageRules::sizeLabel(empty, false), each.emptySize);
    EXPECT_EQ(SoftwarePageRules::sizeLabel(split, false), each.splitSize);
    EXPECT_EQ(SoftwarePageRules::sizeDetail(split), each.splitDetail);
    EXPECT_EQ(SoftwarePageRules::sizeDetail(small), "") << "below the split threshold";
    EXPECT_EQ(SoftwarePageRules::tierTotalText(emptyTier), each.tierTotal);
    EXPECT_EQ(SoftwarePageRules::cliSizeText(5), each.toolBytes);
    // A tool size of zero reads "0 B" in both languages, unlike an application's, which is spelled
    // out as "Zero KB" or "零 KB".
    EXPECT_EQ(SoftwarePageRules::cliSizeText(0), "0 B");
  }
}

TEST_F(SoftwarePageRulesTest, TagPrecedence) {
  using Tag = SoftwarePageRules::AppTag;
  InstalledApp own;
  own.bundleIdentifier = "zir.oruziru.rod";
  InstalledApp system;
  system.bundleIdentifier = "org.example.system";
  system.isSystemLocation = true;
  // Not being able to trash the bundle is enough for the system tag; this application sets no
  // system location.
  InstalledApp locked;
  locked.canTrashAppBundle = false;
  InstalledApp plain;
  plain.bundleIdentifier = "org.example.plain";
  struct Case {
    // The row holds a reference, so the applications above must outlive the table.
    const InstalledApp& app;
    bool cleaned;
    Tag tag;
  };
  // Cleaned wins over the own-app and system tags: the same application gets a different tag once
  // only the cleaned flag changes.
  for (const Case& each : std::vector<Case>{{own, true, Tag::cleaned},
                                            {own, false, Tag::ownApp},
                                            {system, true, Tag::cleaned},
                                            {system, false, Tag::system},
                                            {locked, false, Tag::system},
                                            {plain, false, Tag::none}}) {
    EXPECT_EQ(SoftwarePageRules::appTag(each.app, each.cleaned, "zir.oruziru.rod"), each.tag);
  }
  // Without a bundle identifier of our own, nothing is our own app.
  InstalledApp unnamed;
  // Both identifiers are empty here, so a bare equality test would wrongly match them.
  EXPECT_EQ(SoftwarePageRules::appTag(unnamed, false, ""), Tag::none);
  EXPECT_EQ(SoftwarePageRules::tagKey(Tag::cleaned), "software.cleaned_badge");
  EXPECT_EQ(SoftwarePageRules::tagKey(Tag::none), "");
}

TEST_F(SoftwarePageRulesTest, TierTotalMarksPartialSizes) {
  InstalledApp measured;
  measured.bytes = 150'000'000;
  measured.sizeState = AppSizeState::measured;
  SoftwareTierGroup group{.tier = SoftwareSizeTier::medium, .apps = {measured}};
  EXPECT_EQ(SoftwarePageRules::tierTotalText(group), "150 MB");
  InstalledApp partial = measured;
  partial.sizeState = AppSizeState::partial;
  // One partial member marks the whole sum: 150 MB + 150 MB gives "≥ 300 MB", as the total can be
  // no more exact than its parts.
  group.apps.push_back(partial);
  EXPECT_EQ(SoftwarePageRules::tierTotalText(group), "≥ 300 MB");
}

TEST_F(SoftwarePageRulesTest, ToolSubtitle) {
  // Only the number of agents matters to the subtitle, so default-built ones will do.
  const auto agents = [](std::size_t count) { return std::vector<CliLaunchAgentInfo>(count); };
  struct Case {
    std::vector<std::string> bins;
    std::size_t agentCount;
    std::string subtitle;
  };
  // At most three commands are named, and five are cut to "a, b, c" without an ellipsis. The
  // services are counted in full, with the singular for one, and an empty part leaves no separator
  // behind.
  for (const Case& each : std::vector<Case>{
           {{}, 0, "pkg"},
           {{"a", "b", "c"}, 3, "pkg · a, b, c · 3 background services"},
           {{"a", "b", "c", "d", "e"}, 5, "pkg · a, b, c · 5 background services"},
           {{}, 1, "pkg · 1 background service"},
       }) {
    CliTool tool{.id = "npm:pkg", .displayName = "pkg", .packageId = "pkg"};
    tool.bins = each.bins;
    tool.agents = agents(each.agentCount);
    EXPECT_EQ(SoftwarePageRules::cliSubtitle(tool), each.subtitle);
  }
  CliTool unnamed;
  EXPECT_EQ(SoftwarePageRules::cliSubtitle(unnamed), "");
}

}  // namespace
}  // namespace corvane

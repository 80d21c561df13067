// The cleanup page's pure decisions: the done summary's figures, a row's status tag and display
// paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/Cleanup/CleanupItemRowRules.hpp"
#include "Views/Cleanup/CleanupPageRules.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;

// Builds a result from counts alone, with made-up paths such as /s0 and /f0. The detailed failure
// list stays empty, so a test that needs kinds fills it in itself.
CleanupResult resultWith(int succeeded, int failed, std::uint64_t moved = 0) {
  CleanupResult result;
  for (int index = 0; index < succeeded; ++index) {
    result.succeededPaths.push_back("/s" + std::to_string(index));
  }
  for (int index = 0; index < failed; ++index) {
    result.failedPaths.push_back("/f" + std::to_string(index));
  }
  result.movedToTrashBytes = moved;
  return result;
}

TEST(CleanupPageRulesTests, TheDoneSummaryCountsFromTheResultElseFromThePhase) {
  struct Case {
    const char* name;
    CleanupPhase::Done done;
    // Without a result the figures come from the phase; with one, the result's own lists are
    // counted.
    std::optional<CleanupResult> result;
    bool hasGroups;
    std::string title;
    std::string summary;
    std::int64_t failures;
    bool canReview;
  };
  // In the first case the phase alone gives 3 items and 10 bytes freed. In the partial case 5
  // paths succeed, 1 fails and 7 bytes are moved beside 5 freed, hence the mixed text. Four errors
  // without failed paths still count as 4 failures. Reviewing needs both failed paths and groups
  // left on the page: the two cases with 2 failures differ only in the groups, and the errors case
  // has groups but no paths.
  const std::vector<Case> cases = {
      {"no result",
       {.freed = 10, .count = 3, .errors = {}},
       std::nullopt,
       true,
       "cleanup.done.title",
       "cleanup.done.compact_freed",
       0,
       false},
      {"nothing succeeded, two failed, groups left",
       {},
       resultWith(0, 2),
       true,
       "cleanup.done.incomplete",
       "",
       2,
       true},
      {"nothing succeeded, two failed, no groups",
       {},
       resultWith(0, 2),
       false,
       "cleanup.done.incomplete",
       "",
       2,
       false},
      {"partial",
       {.freed = 5, .count = 5, .errors = {}},
       resultWith(5, 1, 7),
       true,
       "cleanup.done.partial",
       "cleanup.done.compact_mixed",
       1,
       true},
      {"errors without failed paths",
       {.freed = 0, .count = 0, .errors = {"a", "b", "c", "d"}},
       resultWith(0, 0),
       true,
       "cleanup.done.incomplete",
       "",
       4,
       false},
      {"nothing at all",
       {},
       resultWith(0, 0),
       true,
       "cleanup.done.title",
       "cleanup.none",
       0,
       false},
      {"count only",
       {},
       resultWith(2, 0),
       false,
       "cleanup.done.title",
       "cleanup.done.compact_count",
       0,
       false},
      {"moved only",
       {},
       resultWith(1, 0, 9),
       false,
       "cleanup.done.title",
       "cleanup.done.compact_moved",
       0,
       false},
  };
  for (const Case& entry : cases) {
    const auto summary = CleanupPageRules::doneSummary(entry.done, entry.result, entry.hasGroups);
    // The summary's texts are compared as keys, so no language table is needed here; an empty key
    // stands for no summary line.
    EXPECT_EQ(summary.titleKey, entry.title) << entry.name;
    EXPECT_EQ(summary.summaryKey, entry.summary) << entry.name;
    EXPECT_EQ(summary.failureCount, entry.failures) << entry.name;
    EXPECT_EQ(summary.canReview, entry.canReview) << entry.name;
  }
}

TEST(CleanupPageRulesTests, FailuresAreGroupedInTheKindsOrderLeavingEmptyKindsOut) {
  CleanupResult result = resultWith(0, 4);
  // Busy comes first in the input and inUse second, so the expected order below cannot be the
  // order in which the kinds were met.
  result.failures = {{"/a", "a", CleanupFailureKind::busy, ""},
                     {"/b", "b", CleanupFailureKind::inUse, ""},
                     {"/c", "c", CleanupFailureKind::busy, ""},
                     {"/d", "d", CleanupFailureKind::busy, ""}};
  const auto summary = CleanupPageRules::doneSummary({}, result, true);
  // The size is asserted before the groups are indexed; only the two kinds that occur get a group.
  ASSERT_EQ(summary.failureGroups.size(), 2u);
  EXPECT_EQ(summary.failureGroups[0].kind, CleanupFailureKind::inUse);
  EXPECT_EQ(summary.failureGroups[1].kind, CleanupFailureKind::busy);
  std::vector<std::string> names;
  for (const CleanupFailure& failure : summary.failureGroups[1].failures) {
    names.push_back(failure.name);
  }
  // Within a group the failures keep the order of the result: a, c and d, with b gone to the other
  // group.
  EXPECT_THAT(names, ElementsAre("a", "c", "d"));
}

TEST(CleanupPageRulesTests, HomeRelativeShortensOnlyPathsStrictlyInsideTheHome) {
  // The path is tidied before it is compared: dots, double slashes and a step back up are
  // resolved, so x/../y becomes y. The home itself stays in full and loses only its trailing
  // slash. The path under /home/adam shares the leading letters but not the whole folder name, so
  // it is left alone.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/ada/Library/Caches/App", "~/Library/Caches/App"},
      {"/home/ada/Library/./Caches//App/", "~/Library/Caches/App"},
      {"/home/ada/x/../y", "~/y"},
      {"/home/ada", "/home/ada"},
      {"/home/ada/", "/home/ada"},
      {"/home/adam/file", "/home/adam/file"},
      {"/var/log/a.log", "/var/log/a.log"},
  };
  for (const auto& [path, shown] : cases) {
    EXPECT_EQ(CleanupItemRowRules::homeRelative(path, "/home/ada"), shown) << path;
  }
}

TEST(CleanupPageRulesTests, TheStatusTagFollowsTheRiskAndNamesKnownRefusals) {
  testing::LanguageFixture language(testing::builtInTables());
  const PlatformContext context = PlatformContext::forHome("/home/ada");
  struct Case {
    CleanupRisk risk;
    std::string ifCleaned;
    std::string key;
    CleanupItemRowRules::TagTone tone;
  };
  using enum CleanupItemRowRules::TagTone;
  // Without a refusal code the risk alone decides the tag. Two spellings, cleanup_blocked:inUse
  // and ai_cleanup:in_use, lead to the same in-use tag. The code is matched with its letter case,
  // so INUSE is unknown and gets the plain skip tag in the quieter tone, just as an empty code
  // does.
  const std::vector<Case> cases = {
      {CleanupRisk::safe, "", "cleanup.risk.safe", success},
      {CleanupRisk::rebuild, "", "cleanup.risk.rebuild", success},
      {CleanupRisk::caution, "", "cleanup.risk.caution", warning},
      {CleanupRisk::skip, "cleanup_blocked:inUse", "cleanup.tag.in_use", warning},
      {CleanupRisk::skip, "ai_cleanup:in_use", "cleanup.tag.in_use", warning},
      {CleanupRisk::skip, "cleanup_blocked:permissionDenied", "cleanup.tag.no_permission", warning},
      {CleanupRisk::skip, "cleanup_blocked:INUSE", "cleanup.risk.skip", tertiary},
      {CleanupRisk::skip, "", "cleanup.risk.skip", tertiary},
  };
  for (const Case& entry : cases) {
    CleanableItem item;
    item.id = "x";
    item.name = "x";
    item.path = "/home/ada/Library/Caches/x";
    item.risk = entry.risk;
    item.ifCleaned = entry.ifCleaned;
    const auto tag = CleanupItemRowRules::statusTag(item, language.localizer, context);
    EXPECT_EQ(tag.textKey, entry.key) << entry.ifCleaned;
    EXPECT_EQ(tag.tone, entry.tone) << entry.ifCleaned;
    // Every case has a tip, including the skipped items whose code is empty or not recognised.
    EXPECT_FALSE(tag.tip.empty()) << entry.ifCleaned;
  }
  CleanableItem blocked;
  blocked.risk = CleanupRisk::skip;
  blocked.ifCleaned = "cleanup_blocked:inUse";
  blocked.path = "/home/ada/Library/Caches/y";
  // The tag's tip and the row's refusal must give the same sentence, here the English one, so that
  // the user reads one explanation in both places.
  EXPECT_EQ(CleanupItemRowRules::statusTag(blocked, language.localizer, context).tip,
            "In use: quit the app that uses it, then scan again");
  EXPECT_EQ(CleanupItemRowRules::description(blocked, language.localizer, context).refusal,
            "In use: quit the app that uses it, then scan again");
}

// A size the scan's capped walk counted only in part says it is a lower bound and why, in the
// row's own lines; a size counted in full, or an unknown rest after a partial cleanup, says
// nothing.
TEST(CleanupPageRulesTests, ASizeCountedInPartSaysItIsALowerBoundAndWhy) {
  const PlatformContext context = PlatformContext::forHome("/home/ada");
  struct Case {
    const char* name;
    CleanupCategory category;
    std::uint64_t bytes;
    bool lowerBound;
    bool noted;
  };
  // The note needs both the flag and a known size. The last case has the flag but 0 bytes, so
  // there is no figure to call a lower bound; the third has the largest size but was counted in
  // full. The category makes no difference to the two noted cases.
  const std::vector<Case> cases = {
      {"a large folder whose walk ran out", CleanupCategory::largeAppData, 204'800'000, true, true},
      {"a cache whose walk ran out", CleanupCategory::userCache, 900'000, true, true},
      {"a large folder counted in full", CleanupCategory::largeAppData, 819'600'000, false, false},
      {"the rest of a partial cleanup", CleanupCategory::userCache, 0, true, false},
  };
  // The loop runs in two languages, because the note has to come from the language in use and not
  // from a fixed text.
  for (const char* code : {"en", "zh-Hans"}) {
    testing::LanguageFixture language(testing::builtInTables());
    language.setLanguage(code);
    for (const Case& entry : cases) {
      CleanableItem item;
      item.id = "x";
      item.name = "Project";
      item.path = "/home/ada/Downloads/Project";
      item.category = entry.category;
      item.bytes = entry.bytes;
      item.sizeIsLowerBound = entry.lowerBound;
      item.isDirectory = true;
      const std::string note =
          CleanupItemRowRules::description(item, language.localizer, context).sizeNote;
      // The expected note is looked up through the same localizer, so this compares the choice of
      // text and not its wording.
      EXPECT_EQ(note, entry.noted ? language.localizer.string("cleanup.size_lower_bound") : "")
          << code << ": " << entry.name;
    }
  }
  testing::LanguageFixture english(testing::builtInTables());
  english.setLanguage("en");
  // The loop would also pass if both sides gave back the bare key; this makes sure that the
  // English table has a text for it.
  EXPECT_NE(english.localizer.string("cleanup.size_lower_bound"), "cleanup.size_lower_bound");
}

}  // namespace
}  // namespace corvane

// What the assistant gets from a cleanup preview: the table it reads, the enrichment that may
// publish a narrative only for the preview it began on, and a fresh, unselected preview for chat.
#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>

#include "CleanupExecutionFixture.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Scanner = testing::ScriptedScanner;

// Adds a ready-made preview, a reader for the saved dump and a builder of numbered groups to the
// service fixture. Results are queued with scanner.add before the scan that is to deliver them.
class CleanupServiceAssistantTests : public testing::CleanupServiceFixture {
 protected:
  // Scans five items in three groups, 18549 bytes in all. Two of them tie at 9000 bytes, one is a
  // skip item, and one lies outside the home folder, so the table has to deal with each of these.
  // An ASSERT in here leaves this helper and not the calling test.
  void scanSmallPreview() {
    CleanableItem big = item("big", "home/Library/Caches/Big", 9000);
    // Only this item gets a display title; the table shows the others by their plain names.
    big.displayTitle = "Big App 缓存";
    CleanableItem mid = item("mid", "home/Library/Caches/Mid", 500, CleanupRisk::caution);
    CleanableItem busy = item("busy", "home/Library/Caches/Busy", 9000, CleanupRisk::skip);
    CleanableItem old = item("old", "home/.local/share/Trash/files/old", 42, CleanupRisk::caution);
    CleanableItem session = item("session", "tmp/session", 7, CleanupRisk::rebuild);
    scanner.add({{group(CleanupCategory::userCache, {big, mid, busy}),
                  group(CleanupCategory::trash, {old}), group(CleanupCategory::temp, {session})}});
    ASSERT_TRUE(scan());
  }

  [[nodiscard]] std::string dump() const {
    return FileSystem::readFile(root / "data/Corvane/last_cleanup_scan.txt").valueOr(std::string());
  }

  // A group of `count` items of 1 to `count` bytes.
  CleanupCategoryGroup sized(CleanupCategory category, int count) {
    std::vector<CleanableItem> items;
    for (int index = 1; index <= count; ++index) {
      // The name serves as id and path too, and the number equals the size. The largest items are
      // therefore the ones with the highest numbers.
      const std::string name = std::string(rawValue(category)) + std::to_string(index);
      items.push_back(item(name, name, static_cast<std::uint64_t>(index)));
    }
    return group(category, items);
  }
};

TEST_F(CleanupServiceAssistantTests, TheTableOfASmallPreview) {
  // Before the first scan the text is a fixed sentence saying there is no result, not a table
  // without rows.
  EXPECT_EQ(service().contextTextForAI(), "（无扫描结果）");

  scanSmallPreview();
  service().setSelected("big", true);
  service().setSelected("old", true);
  // The selected bytes are 9000 + 42 = 9042, while the overall total also counts the skip item.
  // Rows run from largest to smallest, so mid moves behind busy although it was scanned before it.
  // Paths below home are shortened to ~, and the session path outside it stays absolute.
  EXPECT_EQ(service().contextTextForAI(),
            "合计可预览 18549 字节；当前已选 2 项 / 9042 字节。尚未删除任何文件。\n"
            "红线：只根据下表判断；不要编造表外路径/体积；不要替用户勾选或声称已删除。"
            "路径为 ~ 相对路径。\n"
            "分类「应用缓存」：3 项 · 共 18500 字节 · 风险分布 caution=1,safe=1,skip=1\n"
            "  - 已选 title=Big App 缓存 · path=~/Library/Caches/Big · 9000 字节 · 风险 safe\n"
            "  - 未选 title=busy · path=~/Library/Caches/Busy · 9000 字节 · 风险 skip\n"
            "  - 未选 title=mid · path=~/Library/Caches/Mid · 500 字节 · 风险 caution\n"
            "分类「废纸篓」：1 项 · 共 42 字节 · 风险分布 caution=1\n"
            "  - 已选 title=old · path=~/.local/share/Trash/files/old · 42 字节 · 风险 caution\n"
            "分类「临时文件」：1 项 · 共 7 字节 · 风险分布 rebuild=1\n"
            "  - 未选 title=session · path=" +
                (root / "tmp/session") + " · 7 字节 · 风险 rebuild");
}

TEST_F(CleanupServiceAssistantTests, TheTableNamesOnlyTheLargestItemsOfAGroup) {
  scanner.add({{sized(CleanupCategory::userCache, 20), sized(CleanupCategory::largeAppData, 20)}});
  ASSERT_TRUE(scan());
  const std::string text = service().contextTextForAI();
  const std::string largeTitle = "分类「" + std::string(title(CleanupCategory::largeAppData));
  // The heading of the second group splits the text in two, so that the rows of each group can be
  // counted separately.
  const std::size_t split = text.find(largeTitle);
  ASSERT_NE(split, std::string::npos);
  const auto itemLines = [](std::string_view part) {
    std::size_t count = 0;
    // Each search starts one character past the last hit. Starting at the hit itself would find
    // the same row again and never end.
    for (std::size_t at = part.find("\n  - "); at != std::string_view::npos;
         at = part.find("\n  - ", at + 1)) {
      ++count;
    }
    return count;
  };
  // The limit depends on the category: eight rows for the caches and sixteen for the large app
  // data. With twenty items each, that leaves userCache13 to userCache20 and largeAppData5 to
  // largeAppData20.
  EXPECT_EQ(itemLines(std::string_view(text).substr(0, split)), 8u);
  EXPECT_EQ(itemLines(std::string_view(text).substr(split)), 16u);
  EXPECT_NE(text.find("title=userCache13 "), std::string::npos);
  EXPECT_EQ(text.find("title=userCache12 "), std::string::npos);
  EXPECT_NE(text.find("title=largeAppData5 "), std::string::npos);
  EXPECT_EQ(text.find("title=largeAppData4 "), std::string::npos);
}

TEST_F(CleanupServiceAssistantTests, AnEnrichmentPublishesOnlyForItsOwnPreview) {
  scanSmallPreview();
  // Beginning marks the preview as using AI and locks the selection against edits straight away,
  // before any narrative exists.
  const CleanupAIEnrichmentToken token = service().beginAIEnrichment("ai.reviewing");
  EXPECT_TRUE(service().isAIEnriching());
  EXPECT_TRUE(service().usedAI());
  EXPECT_EQ(service().scanHint(), "ai.reviewing");
  EXPECT_FALSE(service().canEditSelection());

  // A narrative and an error can arrive together, and both are kept. Finishing clears the running
  // flag and writes the dump again, but leaves the hint as it was.
  service().finishAIEnrichment(token, "先清理应用缓存。", "slow model");
  EXPECT_FALSE(service().isAIEnriching());
  EXPECT_EQ(service().aiNarrative(), "先清理应用缓存。");
  EXPECT_EQ(service().lastAIError(), "slow model");
  EXPECT_EQ(service().scanHint(), "ai.reviewing");
  EXPECT_NE(dump().find("usedAI: true\n"), std::string::npos);
  EXPECT_NE(dump().find("aiError: slow model\n--- aiNarrative ---\n先清理应用缓存。\n"),
            std::string::npos);

  // The same token again, or a newer one replacing it: the older finish changes nothing.
  service().finishAIEnrichment(token, "again", std::nullopt);
  EXPECT_EQ(service().aiNarrative(), "先清理应用缓存。");
  const CleanupAIEnrichmentToken first = service().beginAIEnrichment("ai.reviewing");
  // The second begin takes over from the first, so finishing with the first token neither
  // publishes its text nor ends the running enrichment.
  const CleanupAIEnrichmentToken second = service().beginAIEnrichment("ai.reviewing");
  service().finishAIEnrichment(first, "stale", std::nullopt);
  EXPECT_TRUE(service().isAIEnriching());
  // The form without a token finishes whichever enrichment is active at the moment.
  service().finishAIEnrichment("newest", std::nullopt);
  EXPECT_EQ(service().aiNarrative(), "newest");
  EXPECT_NE(first, second);
}

TEST_F(CleanupServiceAssistantTests, AScanMakesARunningEnrichmentStale) {
  scanSmallPreview();
  const CleanupAIEnrichmentToken token = service().beginAIEnrichment("ai.reviewing");
  // The hold keeps the scan from completing until release() is called, which gives the test time
  // to act while scanning is under way.
  scanner.add({{group(CleanupCategory::userCache, {item("again", "again")}), Scanner::Hold{}}});
  service().startScan({.force = true});
  EXPECT_FALSE(service().isAIEnriching());

  // While scanning nothing becomes active either.
  const CleanupAIEnrichmentToken during = service().beginAIEnrichment("ai.reviewing");
  EXPECT_FALSE(service().isAIEnriching());
  scanner.release();
  ASSERT_TRUE(pumpUntil([&] { return service().phase().as<CleanupPhase::Preview>() != nullptr; }));
  // Read once the new preview is in place, so that a later difference could come only from the
  // finish calls below.
  const std::string before = dump();

  service().finishAIEnrichment(token, "late", std::nullopt);
  service().finishAIEnrichment(during, "late", std::nullopt);
  EXPECT_FALSE(service().aiNarrative().has_value());
  EXPECT_EQ(dump(), before);

  // Nothing active: finishing only clears the flag.
  service().finishAIEnrichment("late", std::nullopt);
  EXPECT_FALSE(service().aiNarrative().has_value());
  EXPECT_FALSE(service().isAIEnriching());
}

TEST_F(CleanupServiceAssistantTests, TheChatGetsAFreshPreviewWithNothingSelected) {
  scanSmallPreview();
  service().setSelected("big", true);
  std::optional<bool> answer;
  // A fresh preview is reused, so the callback runs before this call returns and no pumping is
  // needed. The selection is cleared, and the scanner has still been called just once.
  service().preparePreviewForChat([&](bool ready) { answer = ready; });
  EXPECT_EQ(answer, true);
  EXPECT_EQ(service().selectedCount(), 0);
  EXPECT_EQ(scanner.calls().size(), 1u);

  // A stale preview is scanned again first.
  clock->advance(600s);
  scanner.add({{group(CleanupCategory::userCache, {item("fresh", "fresh")})}});
  // The earlier answer must be cleared, or the wait below would end at once on the old value.
  answer.reset();
  service().preparePreviewForChat([&](bool ready) { answer = ready; });
  // This time the answer depends on a new scan, so it arrives only after the pending work has been
  // pumped.
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, true);
  EXPECT_EQ(scanner.calls().size(), 2u);
  EXPECT_TRUE(service().hasFreshPreview());
  EXPECT_EQ(groupIDs(), std::vector<std::string>{"fresh"});
}

// Uses the execution fixture because the test confirms a cleanup and waits for it to finish.
class CleanupServiceAssistantRunTests : public testing::CleanupExecutionFixture {};

TEST_F(CleanupServiceAssistantRunTests, NothingForTheChatWhileACleanupRuns) {
  const CleanableItem app = scanned("app", "Library/Caches/App", CleanupCategory::userCache, 10);
  scanner.add({{group(CleanupCategory::userCache, {app})}});
  ASSERT_TRUE(scan());
  const CleanupAIEnrichmentToken token = service().beginAIEnrichment("ai.reviewing");
  service().setSelected("app", true);
  // Starting the cleanup ends the running enrichment, which makes the token taken above stale.
  service().confirmTrash();
  EXPECT_FALSE(service().isAIEnriching());

  std::optional<bool> answer;
  service().preparePreviewForChat([&](bool ready) { answer = ready; });
  // The refusal arrives at once and does not start a scan, so the scanner's call count stays at
  // one.
  EXPECT_EQ(answer, false);
  EXPECT_EQ(scanner.calls().size(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return service().phase().as<CleanupPhase::Done>() != nullptr; }));
  // Reaching the done phase does not revive the old token, so the late narrative is still dropped.
  service().finishAIEnrichment(token, "late", std::nullopt);
  EXPECT_FALSE(service().aiNarrative().has_value());
}

}  // namespace
}  // namespace corvane

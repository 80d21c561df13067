// What the assistant gets from the junk cleanup: the enrichment of a preview, tied by a token to
// the preview it began for; a fresh preview with an empty selection for the chat; and the preview
// as the plain-text table sent to the model.
#include <algorithm>
#include <map>
#include <utility>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// An enrichment runs from beginAIEnrichment, which stamps a token with the scan generation, to
// finishAIEnrichment, which publishes narrative and error while that token is active and its
// generation and the preview phase still hold. Chat preparation takes a fresh preview or forces a
// scan, and both routes end in the same step that clears the selection. The table text is built
// from groups_ and the cached byte summaries, so it reflects the selection at the moment of the
// call.
constexpr std::size_t itemLinesPerGroup = 8;
constexpr std::size_t itemLinesPerLargeAppDataGroup = 16;

// "caution=1,safe=2": the risks that occur, by raw name in text order.
std::string riskDistribution(const CleanupCategoryGroup& group) {
  std::map<std::string, std::int64_t> counts;
  for (const CleanableItem& item : group.items) {
    ++counts[std::string(rawValue(item.risk))];
  }
  std::string text;
  for (const auto& [risk, count] : counts) {
    if (!text.empty()) {
      text += ',';
    }
    text += risk + '=' + std::to_string(count);
  }
  return text;
}

// The path is written relative to the home folder, as the instruction line in contextTextForAI
// announces to the model; change the two together.
std::string itemLine(const CleanableItem& item, const PlatformContext& context) {
  return std::string("  - ") + (item.isSelected ? "已选" : "未选") +
         " title=" + (item.displayTitle.empty() ? item.name : item.displayTitle) +
         " · path=" + item.homeRelativePath(context) + " · " + std::to_string(item.bytes) +
         " 字节 · 风险 " + std::string(rawValue(item.risk));
}

}  // namespace

CleanupAIEnrichmentToken CleanupService::beginAIEnrichment(const std::string& hint) {
  CleanupAIEnrichmentToken token{UUID(), scanGeneration_};
  if (phase_.as<CleanupPhase::Preview>() != nullptr && !isDestructiveBusy()) {
    // Beginning again replaces the active token, so a late finish of the earlier enrichment no
    // longer matches and changes nothing.
    activeAIToken_ = token;
    assign(isAIEnriching_, true, Property::isAIEnriching);
    assign(usedAI_, true, Property::usedAI);
    assign(scanHint_, hint, Property::scanHint);
  }
  return token;
}

void CleanupService::finishAIEnrichment(const CleanupAIEnrichmentToken& token,
                                        std::optional<std::string> narrative,
                                        std::optional<std::string> error) {
  // An empty activeAIToken_ equals no token, so one handed out outside the preview phase also ends
  // here.
  if (activeAIToken_ != token) {
    return;
  }
  // The token can still be active although its preview was overtaken: begun at generation 4, it
  // fails here once a scan start has made it 5. The enrichment is then ended without publishing.
  if (token.scanGeneration != scanGeneration_ || phase_.as<CleanupPhase::Preview>() == nullptr ||
      isDestructiveBusy()) {
    dropAIEnrichment();
    return;
  }
  setAINarrative(std::move(narrative));
  setLastAIError(std::move(error));
  dropAIEnrichment();
  // Saved after the two setters, because the dump takes the narrative and error from the members.
  scanStore_.save(groups_, cachedSelectedBytes_, selection_.count(), aiNarrative_, true,
                  lastAIError_);
}

void CleanupService::finishAIEnrichment(std::optional<std::string> narrative,
                                        std::optional<std::string> error) {
  if (!activeAIToken_) {
    assign(isAIEnriching_, false, Property::isAIEnriching);
    return;
  }
  // The argument refers to activeAIToken_ itself, so the other overload must not read its token
  // after ending the enrichment.
  finishAIEnrichment(*activeAIToken_, std::move(narrative), std::move(error));
}

void CleanupService::preparePreviewForChat(std::function<void(bool)> completion) {
  const auto answer = [](const std::function<void(bool)>& reply, bool value) {
    if (reply) {
      reply(value);
    }
  };
  if (isDestructiveBusy()) {
    answer(completion, false);
    return;
  }
  const auto clearSelection = [this, answer](const std::function<void(bool)>& reply) {
    // Checked again because a cleanup may have started by the time a scan's completion gets here.
    if (isDestructiveBusy()) {
      answer(reply, false);
      return;
    }
    clearAllSelection();
    answer(reply, true);
  };
  // On this branch completion runs before the method returns.
  if (hasFreshPreview()) {
    clearSelection(completion);
    return;
  }
  // The scan's completion runs on the main thread, and never once the service is gone.
  (void)startScan({.force = true}, [clearSelection, completion] { clearSelection(completion); });
}

std::string CleanupService::contextTextForAI() const {
  if (groups_.empty()) {
    return "（无扫描结果）";
  }
  std::vector<std::string> lines;
  lines.push_back("合计可预览 " + std::to_string(cachedTotalBytes_) + " 字节；当前已选 " +
                  std::to_string(selection_.count()) + " 项 / " +
                  std::to_string(cachedSelectedBytes_) + " 字节。尚未删除任何文件。");
  lines.emplace_back(
      "红线：只根据下表判断；不要编造表外路径/体积；不要替用户勾选或声称已删除。路径为 ~ "
      "相对路径。");
  for (const CleanupCategoryGroup& group : groups_) {
    std::uint64_t bytes = 0;
    for (const CleanableItem& item : group.items) {
      // A plain sum, unlike the total above, which counts nested paths once: a 100-byte folder
      // listed with a 40-byte file inside it adds 140 here but 100 there.
      bytes += item.bytes;
    }
    lines.push_back("分类「" + std::string(title(group.category)) + "」：" +
                    std::to_string(group.items.size()) + " 项 · 共 " + std::to_string(bytes) +
                    " 字节 · 风险分布 " + riskDistribution(group));
    std::vector<const CleanableItem*> largest;
    for (const CleanableItem& item : group.items) {
      largest.push_back(&item);
    }
    // Stable, so items of equal size keep their group order and the same preview yields the same
    // text.
    std::stable_sort(largest.begin(), largest.end(),
                     [](const CleanableItem* left, const CleanableItem* right) {
                       return left->bytes > right->bytes;
                     });
    const std::size_t shown = group.category == CleanupCategory::largeAppData
                                  ? itemLinesPerLargeAppDataGroup
                                  : itemLinesPerGroup;
    // Without the minimum, resize would pad a short list with null pointers that the loop below
    // dereferences. Three items give 3 lines; twenty give 16 for largeAppData and 8 elsewhere,
    // while the group's heading still counts twenty.
    largest.resize(std::min(largest.size(), shown));
    for (const CleanableItem* item : largest) {
      lines.push_back(itemLine(*item, context_));
    }
  }
  return Text::joined(lines, "\n");
}

}  // namespace corvane

// The service's side of the software page's assistant: the bracket around one assistant run,
// and the compact account of the inventory that goes into its prompt.
#include <algorithm>
#include <map>
#include <utility>

#include <CleanupKit/Uninstall/Detail/SoftwareListing.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/ScanDumpFile.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// Applications listed in the context.
constexpr std::size_t listedApps = 20;

using ScanDumpFile::boolText;

// The tier counts of the sized applications: "重大占用=2 · 较大=5 · 一般=11 · 轻量=40".
std::string tierSummary(const std::vector<InstalledApp>& apps) {
  std::map<SoftwareSizeTier, std::size_t> counts;
  for (const InstalledApp& app : apps) {
    if (Detail::hasKnownSize(app)) {
      ++counts[tierFor(app.totalBytes())];
    }
  }
  std::vector<std::string> parts;
  for (const SoftwareSizeTier tier : allCases<SoftwareSizeTier>()) {
    parts.push_back(std::string(title(tier)) + "=" + std::to_string(counts[tier]));
  }
  return Text::joined(parts, " · ");
}

}  // namespace

void SoftwareService::beginAIEnrichment(const std::string& /*hintIgnored*/) {
  assign(isAIEnriching_, true, Property::isAIEnriching);
  assign(usedAI_, true, Property::usedAI);
}

void SoftwareService::finishAIEnrichment(std::optional<std::string> narrative,
                                         std::optional<std::string> error,
                                         std::vector<SoftwareAIPreviewAction> previewActions) {
  setAINarrative(std::move(narrative));
  setLastAIError(std::move(error));
  setAIPreviewActions(std::move(previewActions));
  assign(isAIEnriching_, false, Property::isAIEnriching);
  scanStore_.save(apps_, sort_, aiNarrative_, true, lastAIError_, aiPreviewActions_);
  // Callers that asked for a list while the run held refreshes back wait for their completion;
  // a running listing serves them when it publishes. Starting a listing here would clear the
  // narrative just published.
  if (!isLoading_) {
    flushRefreshWaiters(pendingRefreshCompletions_, {});
  }
}

std::string SoftwareService::contextTextForAI(bool diskTight,
                                              const std::string& freeDiskLabel) const {
  // A name or identifier comes from the bundle: on one line it cannot pose as a rule.
  const auto named = [](const InstalledApp& app) {
    return Text::onOneLine(app.name) + " | " + Text::onOneLine(app.bundleIdentifier);
  };
  const std::size_t count = apps_.size();
  std::vector<std::string> lines = {
      "已装应用数：" + std::to_string(count) + "（含系统位置标记）",
      "磁盘是否偏紧：" + std::string(diskTight ? "是" : "否") + "；可用约 " + freeDiskLabel,
      "规则：大体积≠故障；磁盘不紧时不要催卸游戏/"
      "常用软件。不要编造路径；卸载须用户到软件页预览确认。",
      "体积计算进度：" + std::to_string(completedSizeCount()) + "/" + std::to_string(count) +
          "；部分测量仅为下限，未测量或无法读取不等于 0 B。",
  };
  if (std::ranges::none_of(apps_, Detail::hasKnownSize)) {
    lines.emplace_back("体积：尚未测量（勿假设 0 B / 勿编造 GB）");
    lines.emplace_back("应用列表（name | bundle | system only）：");
    for (std::size_t index = 0; index < std::min(count, listedApps); ++index) {
      const InstalledApp& app = apps_[index];
      lines.push_back("- " + named(app) + " | " + std::string(boolText(app.isSystemLocation)));
    }
  } else {
    lines.push_back("体积分档：" + tierSummary(apps_) +
                    "（≥10GB 重大 / 1–10GB 较大 / 100MB–1GB 一般 / <100MB 轻量）");
    lines.emplace_back("Top 体积（name | bundle | totalBytes | relatedBytes | system）：");
    const std::vector<InstalledApp> largest = topBySize();
    for (std::size_t index = 0; index < std::min(largest.size(), listedApps); ++index) {
      const InstalledApp& app = largest[index];
      if (!Detail::hasKnownSize(app)) {
        continue;
      }
      lines.push_back("- [" + std::string(title(tierFor(app.totalBytes()))) + "] " + named(app) +
                      " | " + (app.sizeState == AppSizeState::partial ? ">=" : "") +
                      std::to_string(app.totalBytes()) + " | " + std::to_string(app.relatedBytes) +
                      " | " + std::string(boolText(app.isSystemLocation)));
    }
  }
  return Text::joined(lines, "\n");
}

}  // namespace corvane

/*
 * Maps a progress token to interface text through a chain of tests in which the first match wins.
 * `localize` trims the token, takes pairs apart by calling itself, tries the fixed words, then the
 * category names, and finally gives the trimmed token back. `withStop` wraps that result in a
 * status line.
 */
#include "Foundation/Localization/ScanProgressL10n.hpp"

#include <array>
#include <utility>

#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::ScanProgressL10n {
namespace {

constexpr std::string_view stagePrefix = "scan.stage.";
constexpr std::string_view scanPrefix = "scan.";
constexpr std::string_view pairSeparator = " \u00B7 ";

// The installer package and wallpaper categories never had built-in progress titles.
constexpr std::array<std::pair<std::string_view, CleanupCategory>, 13> builtInTitles = {{
    {"应用缓存", CleanupCategory::userCache},
    {"系统日志", CleanupCategory::systemLogs},
    {"用户日志", CleanupCategory::userLogs},
    {"废纸篓", CleanupCategory::trash},
    {"Xcode 可再生", CleanupCategory::xcode},
    {"Homebrew 缓存", CleanupCategory::brew},
    {"Node 缓存", CleanupCategory::node},
    {"临时文件", CleanupCategory::temp},
    {"本地 AI 缓存", CleanupCategory::aiApps},
    {"Docker 缓存", CleanupCategory::docker},
    {"大体积应用数据", CleanupCategory::largeAppData},
    {"卸后孤儿（已删 App 的残留）", CleanupCategory::orphans},
    {"浏览器数据", CleanupCategory::browsers},
}};

bool isOneOf(std::string_view token, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    if (token == word) {
      return true;
    }
  }
  return false;
}

std::string categoryKey(std::string_view word) {
  return "cleanup.cat." + std::string(word);
}

}  // namespace

// Compares the whole title exactly; surrounding blanks are not removed here, but `localize` has
// trimmed its token before calling.
std::optional<CleanupCategory> categoryForBuiltInTitle(std::string_view title) {
  for (const auto& [builtIn, category] : builtInTitles) {
    if (builtIn == title) {
      return category;
    }
  }
  return std::nullopt;
}

std::string localize(std::string_view token, Localizer& localizer) {
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(token);
  // A view into `trimmed`, which must stay alive and unchanged while `t` is in use.
  const std::string_view t = trimmed;
  if (t.empty()) {
    return {};
  }
  if (t.starts_with(stagePrefix)) {
    return localizer.string(t);
  }
  // Only the first bar splits. "done|scan.waiting" gives both texts joined by the separator, while
  // "done|a|b" shows the detail "a|b" as it came. The recursion ends because the head holds no bar
  // and the detail is shorter than the token.
  if (const std::size_t bar = t.find('|'); bar != std::string_view::npos) {
    const std::string_view head = t.substr(0, bar);
    const std::string_view detail = t.substr(bar + 1);
    const std::string shownDetail =
        detail.starts_with(scanPrefix) ? localize(detail, localizer) : std::string(detail);
    return localize(head, localizer) + std::string(pairSeparator) + shownDetail;
  }
  if (isOneOf(t, {"scan.waiting", "scan.cli_inventory", "scan.app_inventory"})) {
    return localizer.string(t);
  }
  if (isOneOf(t, {"done", "完成"})) {
    return localizer.string(textKey("common.done"));
  }
  if (isOneOf(t, {"preparing", "准备\u2026", "准备"})) {
    return localizer.string(textKey("common.preparing"));
  }
  if (isOneOf(t, {"scan.other_busy", "另一个扫描进行中"})) {
    return localizer.string(textKey("diag.scan_other_busy"));
  }
  if (isOneOf(t, {"ai_review", "AI 盘点\u2026", "AI 盘点"})) {
    return localizer.string(textKey("cleanup.ai_busy"));
  }
  if (fromRaw<CleanupCategory>(t)) {
    return localizer.string(categoryKey(t));
  }
  // A lookup that gives the key itself back counts as having no text, and the token moves on to
  // the next test.
  if (const std::string key = categoryKey(t), text = localizer.string(key); text != key) {
    return text;
  }
  // "废纸篓" becomes `CleanupCategory::trash`, whose raw value then completes the "cleanup.cat." key.
  if (const std::optional<CleanupCategory> category = categoryForBuiltInTitle(t)) {
    return localizer.string(categoryKey(rawValue(*category)));
  }
  return trimmed;
}

std::string withStop(std::string_view token, Localizer& localizer) {
  const std::string text = localize(token, localizer);
  // Tests the localized text, not the token, so a token of blanks alone also gets the stop-only
  // line.
  if (text.empty()) {
    return localizer.string(textKey("chat.status.stop_only"));
  }
  return localizer.format(textKey("chat.status.phase_stop"), {text});
}

}  // namespace corvane::ScanProgressL10n

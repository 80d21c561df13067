/*
 * Turns a chat line into a module choice by trying keyword lists one after another; the first list
 * with a hit wins. The line is trimmed and lowercased once, and that one text is tested against
 * the lists by a shared matcher. No state is kept between lines, so the outcome depends on the
 * order of the tests and the content of the lists alone. Moving a keyword to another list, or
 * swapping two tests, changes where mixed lines go.
 */
#include "Services/AI/ChatIntentRouter.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/TextPatterns.hpp"

namespace corvane::ChatIntentRouter {
namespace {

// Tested first, so a line that also holds a software or health word still lands here: "scan for
// junk" is cleanup although "scan" is a health keyword. Entries must be lower case to match.
constexpr auto cleanupKeywords = std::to_array<std::string_view>({
    "清理",     "清垃圾",     "扫垃圾",  "清一下",   "腾空间",         "腾点空间",     "腾出空间",
    "废纸篓",   "清空废纸篓", "清缓存",  "清理缓存", "垃圾",           "太满了",       "磁盘满",
    "空间不够", "junk",       "cleanup", "clean up", "free.?up space", "out of space",
});

// Broad words such as "删除" sit here and not in the cleanup list, so "删除垃圾" goes to cleanup through
// "垃圾", while "删除" with an application's name comes here.
constexpr auto softwareKeywords = std::to_array<std::string_view>({
    "卸载",      "卸掉",       "卸了",       "删掉应用", "删软件",   "移除应用", "删除",
    "删掉",      "删了",       "大软件",     "大应用",   "软件太大", "应用太大", "哪个.*占",
    "占空间",    "占地方",     "占内存",     "装了什么", "已装软件", "软件列表", "应用列表",
    "uninstall", "remove app", "delete app", "software", "big app",
});

// Stems cover several forms: "diagnos" hits both "diagnose" and "diagnosis".
constexpr auto healthKeywords = std::to_array<std::string_view>({
    "检查",     "诊断",       "体检",       "扫一下",      "扫一扫",    "扫描",     "帮我看",
    "看看电脑", "有什么问题", "哪里有问题", "卡不卡",      "卡顿",      "好卡",     "卡了",
    "好慢",     "太慢",       "很卡",       "发烫",        "风扇",      "为什么卡", "健康",
    "状况",     "怎么样了",   "出了什么",   "电脑怎么了",  "check",     "diagnos",  "scan",
    "health",   "slow",       "lag",        "what.?wrong", "look over",
});

constexpr auto shortHealthPhrases = std::to_array<std::string_view>({
    "查一下",
    "看一下",
    "测一下",
    "帮我查",
    "帮我看",
    "帮我扫",
    "查查",
});

// An entry with "?" or "." is a regular expression, searched unanchored; any other one a plain
// substring. Both are case-sensitive: the text is already lower case.
template <std::size_t count>
bool matches(const std::string& text, const std::array<std::string_view, count>& keywords) {
  return std::any_of(keywords.begin(), keywords.end(), [&](std::string_view keyword) {
    // A literal question mark or full stop in a new keyword would turn it into a pattern.
    // "free.?up space" accepts both "free up space" and "freeup space".
    if (keyword.find_first_of("?.") != std::string_view::npos) {
      return TextPatterns::compiled(keyword).firstMatch(text).has_value();
    }
    return text.find(keyword) != std::string::npos;
  });
}

}  // namespace

ChatModuleIntent resolve(std::string_view text) {
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(text);
  if (trimmed.empty()) {
    return ChatModuleIntent::freeChat;
  }
  const std::string lowered = Text::lowercased(trimmed);
  if (matches(lowered, cleanupKeywords)) {
    return ChatModuleIntent::cleanup;
  }
  if (matches(lowered, softwareKeywords)) {
    return ChatModuleIntent::software;
  }
  if (matches(lowered, healthKeywords)) {
    return ChatModuleIntent::diagnostic;
  }
  // Counts characters, not bytes: a common Chinese character takes three bytes in UTF-8, so a byte
  // count would cut such lines off at eight. A line of 24 still gets the short phrases, one of 25
  // does not.
  if (Text::characterCount(trimmed) > shortLineLimit) {
    return ChatModuleIntent::freeChat;
  }
  return matches(lowered, shortHealthPhrases) ? ChatModuleIntent::diagnostic
                                              : ChatModuleIntent::freeChat;
}

std::vector<ExamplePhrase> examplePhrases() {
  return {
      {L10n::string("chat.chip.slow"), L10n::string("chat.chip.slow.text")},
      {L10n::string("chat.chip.space"), L10n::string("chat.chip.space.text")},
      {L10n::string("chat.chip.apps"), L10n::string("chat.chip.apps.text")},
      {L10n::string("chat.chip.check"), L10n::string("chat.chip.check.text")},
  };
}

}  // namespace corvane::ChatIntentRouter

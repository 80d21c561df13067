// The review's prompts in the interface language, and the cleaning and judging of a reply.
#include <array>

#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AIReview/SoftwareAIReview.hpp"

namespace corvane::SoftwareAIReview {
namespace {

// Sent in both the system and the user text. The English version tells the model to override
// Chinese because the user text ends with a Chinese heading in either language. Any language other
// than English gets the Chinese rule.
std::string languageRule(AppLanguage language) {
  if (language == AppLanguage::english) {
    return "【Language · REQUIRED — override any Chinese in this prompt】\nAll user-visible text "
           "MUST be natural English only (body, summary, title, detail, button labels, status "
           "lines). Do NOT reply in Chinese. Do NOT mix Chinese characters into the body. Keep "
           "JSON keys (type, summary, actions, title, detail, …) as specified; values in English.";
  }
  return "【语言 · 强制】所有用户可见文案必须用简体中文（正文、summary、title、detail）。"
         "禁止英文整段回复。";
}

// Both versions ask for the same five labelled lines in the same order, so a change to one needs
// its counterpart in the other.
std::string bodyFormat(AppLanguage language) {
  if (language == AppLanguage::english) {
    return "【Body format — one line each, English labels, ≤ 80 chars】\nOverview: app count + "
           "whether disk is tight + large apps are installed software not malware\nUses: 1–2 "
           "names each for games/dev/daily/other if confident\nWatch: shared data / related size "
           "pitfalls (or “none obvious”)\nTip: disk fine → no need to force uninstall; tight → "
           "optional free-space directions\nCareful: system + browsers/chat still in use (one "
           "line)";
  }
  return "【正文格式 — 强制，每行一条，中文冒号；每行 ≤ 80 字】\n概况：一句话（应用数 + "
         "磁盘是否偏紧 + 大体积是已装软件不是中毒）\n用途：粗分游戏/开发/日常/其他里各举 1～2 "
         "个有把握的名字\n注意：共享数据、关联体积、容易误卸的坑\n建议：磁盘不紧 → 不必强行卸载；"
         "偏紧 → 可选腾空间方向\n慎卸：系统与还在用的浏览器/聊天等（一行）";
}

// Shows the model the shape of an action block. The fence word has to stay the one that sanitize
// strips, or it would show up in the narrative.
constexpr std::string_view exampleBlock =
    "```tovik-json\n"
    "{\n"
    "  \"summary\": \"one line\",\n"
    "  \"actions\": [\n"
    "    {\n"
    "      \"type\": \"uninstall\",\n"
    "      \"title\": \"Preview uninstall App\",\n"
    "      \"detail\": \"Optional free space, not required\",\n"
    "      \"appName\": \"Display name\",\n"
    "      \"bundleID\": \"com.example.app\"\n"
    "    }\n"
    "  ]\n"
    "}\n"
    "```\n";

// Erases every match found in one forward pass, resuming at the cut, where the following text has
// moved up. `part` must not be empty, since an empty string matches without shortening the text
// and the loop would not end. A match formed across a cut stays: removing "ab" from "aabb" leaves
// "ab".
void removeAll(std::string& text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

}  // namespace

std::string systemText(AppLanguage language) {
  return "You are Corvane Apps-page assistant.\nRules already did: inventory, size tiers, sorting "
         "— do not restate as discoveries.\nYou only interpret: rough use, shared-data caveats, "
         "careful uninstall, optional tips if disk is tight.\nNever delete/uninstall or claim "
         "done. Large ≠ broken; if disk is fine, do not push uninstalling games.\n" +
         languageRule(language) +
         "\nShort multi-line lines; no think-only; no wall of text; friendly tone.";
}

// Puts the format, the language rule, the disk's state and the example ahead of the application
// list, which comes last because its length varies. Only the yes or no and the two helper texts
// follow the interface language; the remaining instructions are fixed.
std::string userText(AppLanguage language, bool diskTight, const std::string& context) {
  const bool english = language == AppLanguage::english;
  const std::string answer = english ? (diskTight ? "yes" : "no") : (diskTight ? "是" : "否");
  return "List + size tiers are already shown in UI. Only do AI interpretation (not another size "
         "ranking).\n\n" +
         bodyFormat(language) + "\n\n" + languageRule(language) + "\nDisk tight = " + answer +
         ".\n\nOptional: only if disk tight, attach tovik-json preview uninstall; else "
         "actions=[].\nUninstall actions MUST use bundleID from the list above (ctx has "
         "name|bundle|bytes — no install paths were sent).\nDo NOT invent paths. Local app "
         "resolves path from bundleID.\n" +
         std::string(exampleBlock) + "\n【本机应用列表（只读）】\n" + context;
}

std::string sanitize(std::string_view text) {
  std::string cleaned(text);
  removeAll(cleaned, "tovik-json");
  cleaned = Text::trimmingWhitespaceAndNewlines(cleaned);
  // The order is longest first. Removing the bare phrase at the start would break up the longer
  // placeholders, and their brackets and tails would remain in the narrative.
  for (std::string_view placeholder :
       {"（已思考完毕，见下方可展开的过程）", "已思考完毕，见下方可展开的过程", "已思考完毕"}) {
    removeAll(cleaned, placeholder);
  }
  // Trimmed a second time because a removed placeholder can leave blank lines at either end.
  return Text::trimmingWhitespaceAndNewlines(cleaned);
}

bool isUseless(std::string_view text) {
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(text);
  // The limit is inclusive: 15 characters are rejected, 16 go on to the marker checks.
  if (trimmed.empty() || Text::characterCount(trimmed) <= 15) {
    return true;
  }
  for (std::string_view marker : {"已思考完毕", "见下方可展开", "没读到有效正文"}) {
    if (trimmed.find(marker) != std::string::npos) {
      return true;
    }
  }
  // The localized empty-reply text must be the whole reply to count, whereas the other phrases
  // reject a reply that merely contains them.
  return Text::localizedCaseInsensitiveContains(trimmed, "No usable reply") ||
         trimmed == L10n::string("chat.empty_model") ||
         trimmed.find("换个问法或点强度") != std::string::npos;
}

// Combines the number of applications with advice that depends on disk tightness. It needs no
// sizes and also works for an empty inventory, where the number is 0.
std::string ruleFallback(const SoftwareService& service, bool diskTight) {
  return L10n::format(
      "software.chat.rule_fallback",
      {static_cast<std::int64_t>(service.apps().size()),
       L10n::string(diskTight ? "software.chat.suggest_tight" : "software.chat.suggest_loose")});
}

// A stored narrative is not judged again here, because enrichIfNeeded has already replaced an
// unusable one with the rule fallback. Without a narrative the text is a plain count, or a
// separate message when no application is listed.
std::string chatSummary(const SoftwareService& service) {
  const std::string narrative =
      Text::trimmingWhitespaceAndNewlines(service.aiNarrative().value_or(""));
  if (!narrative.empty()) {
    // Phrases in either language by which the narrative itself says that nothing was removed, or
    // points to the software page; the footer would then repeat it.
    constexpr std::array<std::string_view, 7> saysSo = {
        "没卸",      "不会删",          "打开软件", "nothing was uninstalled", "not uninstalled",
        "Open Apps", "didn't uninstall"};
    for (std::string_view phrase : saysSo) {
      if (Text::localizedCaseInsensitiveContains(narrative, phrase)) {
        return narrative;
      }
    }
    return narrative + "\n\n" + L10n::string("software.chat.footer");
  }
  if (service.apps().empty()) {
    return L10n::string("software.chat.empty");
  }
  return L10n::format("software.chat.summary", {static_cast<std::int64_t>(service.apps().size())});
}

}  // namespace corvane::SoftwareAIReview

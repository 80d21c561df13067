/*
 * Assembles the assistant's system prompt as one string: the role line, the fixed rules, the reply
 * rules, an intensity line, a final check and up to two optional sections. The fixed rules are
 * written in Chinese whatever the app language is, so the language directive is what steers the
 * reply to the user's language. That language is asked for anew by each helper while the prompt is
 * built. The pieces carry their own line breaks, so their order in systemPrompt and the breaks at
 * their edges depend on each other.
 */
#include "Foundation/Localization/AppLanguage.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/AI/AIDesktopDescription.hpp"
#include "Services/AI/ReplyLanguage.hpp"

namespace corvane::AIClient {
namespace {

// What follows the role line, which names the desktop.
constexpr std::string_view baseText =
    "\n"
    "【权限红线 — 系统级强制，不可违反】\n"
    "- 你只允许：读摘要、分析、给建议、输出可点按钮（跳转界面）。\n"
    "- 你绝对不允许：删除/移动/改写任何文件或文件夹；清空废纸篓；执行 rm、卸载命令、shell、脚本。\n"
    "- 你绝对不允许：声称「已删除」「已清理完成」「已卸载成功」——你做不到，只有用户在 App "
    "里点确认后才会进废纸篓。\n"
    "- cleanup / uninstall 类按钮的含义仅是「打开预览页让用户自己勾选」，不是授权你删东西。\n"
    "- 禁止恐吓式安全话术；禁止假装已杀毒/已加速/已清理。\n"
    "\n"
    "【语气 · 一读性（强制）】\n"
    "- 像靠谱朋友顺口说一句，不要公文腔、播报腔、诊断报告腔。\n"
    "- "
    "不用「偏紧/负载/占用较高/建议立即/务必/"
    "存在风险」这类生硬或吓人词；改成「有点满」「在忙」「可以"
    "先看看」。\n"
    "- 事实照说，语气放软；能肯定就肯定，别端着。\n"
    "- 仍禁止恐吓式安全话术；大软件≠故障。\n"
    "\n"
    "【回答形态】\n"
    "- ";

// The tag tovik-json stands here several times and again in the final check of systemPrompt, so
// renaming it means changing both places. The text opens with a line break because the language
// directive placed before it ends without one.
constexpr std::string_view replyRules =
    "\n- Body: **1–2 short sentences only**. Friendly. No report tone. No bullet walls.\n"
    "- Do **not** repeat action card titles in the body (cards already show them).\n"
    "- No <think>, no markdown headings, no bullet lists of apps (use actions for that).\n"
    "- Numbers/paths only from the live summary of this Linux desktop. Large app ≠ "
    "malware/broken.\n"
    "- Games can be huge — say so calmly; don't push uninstall unless user wants free space.\n"
    "\n"
    "【输出格式 — 强制 · 必须两段】\n"
    "A) Human line(s): 1–2 sentences the user reads in the bubble. **Never** write the words "
    "tovik-json, ```, or raw JSON here.\n"
    "B) Then a **complete** fenced block (open AND close with ```). Language tag: tovik-json\n"
    "\n"
    "Example shape (structure only):\n"
    "Wuthering Waves is the big install (~155 GB); that's normal for a game. For free space, "
    "~/.cache and the Trash are more realistic.\n"
    "```tovik-json\n"
    R"({"summary":"one-line echo","actions":[{"type":"open_software","title":"Open Apps","detail":"Browse sizes"}]})"
    "\n"
    "```\n"
    "\n"
    "Rules for the JSON block:\n"
    "- Must be valid JSON inside a **closed** ```tovik-json ... ``` fence.\n"
    "- Never leave an unclosed fence or a bare \"tovik-json\" line in the human part.\n"
    "- type only: cleanup | uninstall | open_software | open_monitor | open_diagnostic | "
    "quit_process | open_settings\n"
    "- uninstall: path/bundleID must come from the live summary.\n"
    "- Prefer ≤ 4 actions. summary language = UI language.\n"
    "- If no actions, actions=[] and put the reason in the human lines.";

// Two-way choice: every app language other than English gets the Chinese wording.
bool isEnglish() {
  return currentAppLanguage() == AppLanguage::english;
}

}  // namespace

std::string replyLanguageDirective() {
  if (isEnglish()) {
    return "【Language · REQUIRED — override any Chinese in this prompt】\n"
           "All user-visible text MUST be natural English only (body, summary, title, detail, "
           "button labels, status lines). Do NOT reply in Chinese. Do NOT mix Chinese characters "
           "into the body. Keep JSON keys (type, summary, actions, title, detail, …) as specified; "
           "values in English.";
  }
  return "【语言 · "
         "强制】所有用户可见文案必须用简体中文（正文、summary、title、detail）。禁止英文整段回复。";
}

namespace {

// Starts with a line break, since replyRules ends without one. Only the limits differ by level:
// light allows 3 actions, standard 4 and deep 5, while the body stays short in all three.
std::string intensityLine(AIIntensity intensity) {
  const bool english = isEnglish();
  switch (intensity) {
    case AIIntensity::light:
      return english ? "\nIntensity=Light: at most 3 actions; body max 2 short sentences."
                     : "\n强度=轻：最多 3 个 actions，正文最多两句。";
    case AIIntensity::standard:
      return english ? "\nIntensity=Standard: at most 4 actions; body max 2 sentences."
                     : "\n强度=标准：最多 4 个 actions，正文两句内。";
    case AIIntensity::deep:
      return english ? "\nIntensity=Deep: at most 5 actions; body still short (not an essay)."
                     : "\n强度=深：最多 5 个 actions，正文仍要短，不要长文。";
  }
  // Reached only by a value outside the three named levels; the prompt then simply has no
  // intensity line.
  return {};
}

// An absent body and an empty one are treated alike, so a heading never stands without content
// under it. A body of blanks alone is still appended.
void appendSection(std::string& prompt, const std::optional<std::string>& body,
                   std::string_view englishHeading, std::string_view chineseHeading) {
  if (!body || body->empty()) {
    return;
  }
  prompt += "\n\n";
  prompt += isEnglish() ? englishHeading : chineseHeading;
  prompt += "\n";
  prompt += *body;
}

}  // namespace

// `extra` comes before `summary` in the parameters but after it in the prompt. Both have the same
// type, so swapped arguments compile and would put each text under the other's heading.
std::string systemPrompt(AIIntensity intensity, const std::optional<std::string>& extra,
                         const std::optional<std::string>& summary,
                         const AIDesktopDescription& desktop) {
  std::string prompt =
      "你是 Corvane 的 Mr. Tovik（本机 Linux 桌面管理助手：" + desktop.line() + "）。\n";
  prompt += baseText;
  // baseText ends in an open "- " bullet, and the directive becomes the text of that bullet.
  // Anything inserted between the two would end up in the bullet instead.
  prompt += replyLanguageDirective();
  prompt += replyRules;
  prompt += intensityLine(intensity);
  // Given a second time after the rules, so the language demand also stands close to the end of
  // the prompt.
  prompt += "\n\n" + replyLanguageDirective();
  prompt += isEnglish()
                ? "\n\nFinal check: human bubble must NOT contain tovik-json, triple-backticks, or "
                  "JSON braces."
                : "\n\n最终检查：用户气泡里禁止出现 tovik-json、``` 或 JSON 大括号。";
  appendSection(prompt, summary,
                "[Earlier conversation summary — for continuity; do not recite verbatim]",
                "【更早对话摘要，供连贯，勿原样复读】");
  // The live data goes last; its heading limits the paths and ids the model may use to what
  // follows.
  appendSection(prompt, extra,
                "[Live summary of this Linux desktop — use only these paths/bundleIDs/pids]",
                "【当前本机摘要 — 只能据此给 path/bundleID/pid】");
  return prompt;
}

}  // namespace corvane::AIClient

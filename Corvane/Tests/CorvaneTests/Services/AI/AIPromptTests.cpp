/*
 * Checks the text that AIClient prepares for the model: the system prompt from systemPrompt and
 * the folded conversation from packHistory. The prompt tests write app.language to the shared
 * standard defaults before they build a prompt, because the repeated instruction, the final check
 * and the summary headings follow it, and then compare exact fragments and their order. The
 * packing tests feed in numbered messages from alternating, so the expected summary and the kept
 * messages show where the fold fell. They set no language and expect the 用户 and 助手 labels as they
 * stand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Text.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TextOccurrences.hpp>

#include "Services/AI/AIClient.hpp"

namespace corvane {
namespace {

// Must match the product text byte for byte. The one line feed after the heading matters too: the
// instruction appears twice in a prompt, which is why the English total below is 46 line feeds and
// the Chinese one 44.
const std::string englishInstruction =
    "【Language · REQUIRED — override any Chinese in this prompt】\n"
    "All user-visible text MUST be natural English only (body, summary, title, detail, button "
    "labels, status lines). Do NOT reply in Chinese. Do NOT mix Chinese characters into the body. "
    "Keep JSON keys (type, summary, actions, title, detail, …) as specified; values in English.";
const std::string chineseInstruction =
    "【语言 · "
    "强制】所有用户可见文案必须用简体中文（正文、summary、title、detail）。禁止英文整段回复。";

using testing::occurrences;

// Writes to process-wide defaults, so the value outlives the test that set it and a test that
// depends on the language has to call this itself. A failed ASSERT leaves just this helper; the
// calling test carries on.
void setLanguage(const char* code) {
  ASSERT_TRUE(UserDefaults::standard().set("app.language", code).hasValue());
}

const AIDesktopDescription debianGnome = AIDesktopDescription::of(
    OperatingSystemRelease::parse("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"), "GNOME");

// A release with NAME but no PRETTY_NAME is named by NAME. The desktop list is split at colons,
// blank parts are dropped and the rest is joined with slashes, so "ubuntu:GNOME" gives
// ubuntu/GNOME, while " : " leaves nothing and the separator dot goes as well.
TEST(AISystemPromptTests, TheDesktopIsNamedFromOsReleaseAndTheCurrentDesktop) {
  const OperatingSystemRelease fedora = OperatingSystemRelease::parse("NAME=Fedora Linux\n");
  struct Case {
    std::string_view currentDesktop;
    std::string line;
  };
  const Case cases[] = {
      {"ubuntu:GNOME", "Fedora Linux · ubuntu/GNOME"},
      {"KDE", "Fedora Linux · KDE"},
      {" : ", "Fedora Linux"},
      {"", "Fedora Linux"},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(AIDesktopDescription::of(fedora, entry.currentDesktop).line(), entry.line)
        << entry.currentDesktop;
  }
  // With neither a release nor a desktop the line falls back to the bare system name, so the
  // prompt's opening sentence never has a gap.
  EXPECT_EQ(AIDesktopDescription::of({}, "").line(), "Linux");
  setLanguage("en");
  // The opening sentence stays Chinese even with the language set to "en"; the language
  // instruction further down is what asks for English replies.
  EXPECT_TRUE(AIClient::systemPrompt(AIIntensity::light, std::nullopt, std::nullopt,
                                     AIDesktopDescription::of(fedora, "KDE"))
                  .starts_with("你是 Corvane 的 Mr. Tovik（本机 Linux 桌面管理助手：Fedora Linux · "
                               "KDE）。\n"));
}

TEST(AISystemPromptTests, AssemblesThePiecesInOrderForEachLanguageAndIntensity) {
  struct Case {
    const char* language;
    AIIntensity intensity;
    std::string intensityLine;
  };
  const Case cases[] = {
      {"en", AIIntensity::light, "Intensity=Light: at most 3 actions; body max 2 short sentences."},
      {"en", AIIntensity::standard, "Intensity=Standard: at most 4 actions; body max 2 sentences."},
      {"en", AIIntensity::deep,
       "Intensity=Deep: at most 5 actions; body still short (not an essay)."},
      {"zh-Hans", AIIntensity::light, "强度=轻：最多 3 个 actions，正文最多两句。"},
      {"zh-Hans", AIIntensity::standard, "强度=标准：最多 4 个 actions，正文两句内。"},
      {"zh-Hans", AIIntensity::deep, "强度=深：最多 5 个 actions，正文仍要短，不要长文。"},
  };
  for (const Case& entry : cases) {
    setLanguage(entry.language);
    const bool english = std::string(entry.language) == "en";
    const std::string& instruction = english ? englishInstruction : chineseInstruction;
    // One summary is absent and the other is empty, so the ends_with check below covers both ways
    // of having no summary.
    const std::string prompt =
        AIClient::systemPrompt(entry.intensity, std::nullopt, "", debianGnome);
    EXPECT_TRUE(prompt.starts_with(
        "你是 Corvane 的 Mr. Tovik（本机 Linux 桌面管理助手：Debian GNU/Linux 12 (bookworm) · "
        "GNOME）。\n\n"
        "【权限红线 — 系统级强制，不可违反】\n"))
        << entry.language;
    EXPECT_NE(prompt.find("- Numbers/paths only from the live summary of this Linux desktop."),
              std::string::npos)
        << entry.language;
    for (const char* macOnly : {"Mac", "Xcode", "Finder"}) {
      EXPECT_EQ(prompt.find(macOnly), std::string::npos) << entry.language << ": " << macOnly;
    }
    // First copy of the instruction: it must be the first bullet under the reply heading, ahead of
    // the rule on body length.
    EXPECT_NE(prompt.find("\n【回答形态】\n- " + instruction +
                          "\n- Body: **1–2 short sentences only**. Friendly."),
              std::string::npos)
        << entry.language;
    // Second copy: the intensity line comes straight after the last reply rule, then the
    // instruction stands between blank lines, just before the final check.
    EXPECT_NE(prompt.find("- If no actions, actions=[] and put the reason in the human lines.\n" +
                          entry.intensityLine + "\n\n" + instruction + "\n\n"),
              std::string::npos)
        << entry.language << " " << entry.intensityLine;
    EXPECT_TRUE(prompt.ends_with(
        english ? "Final check: human bubble must NOT contain tovik-json, triple-backticks, or "
                  "JSON braces."
                : "最终检查：用户气泡里禁止出现 tovik-json、``` 或 JSON 大括号。"))
        << entry.language << ": an empty summary adds nothing";
    // The two searches above would still pass if a third copy slipped in; the count rules that
    // out.
    EXPECT_EQ(occurrences(prompt, instruction), 2U) << entry.language;
    // 16 line feeds in the base text, 23 in the reply rules, one before the intensity line, four
    // around the repeated instruction and the final check, plus one inside each English
    // instruction.
    EXPECT_EQ(occurrences(prompt, "\n"), english ? 46U : 44U) << entry.language;
  }
}

TEST(AISystemPromptTests, SummaryAndLiveMachineTextComeLastUnderTheirHeadings) {
  setLanguage("zh-Hans");
  // The live machine text is the second argument and the earlier conversation the third, but the
  // prompt prints them the other way round, with the live text at the very end.
  const std::string chinese =
      AIClient::systemPrompt(AIIntensity::standard, "CPU 10%", "旧的", debianGnome);
  EXPECT_TRUE(
      chinese.ends_with("\n\n【更早对话摘要，供连贯，勿原样复读】\n旧的"
                        "\n\n【当前本机摘要 — 只能据此给 path/bundleID/pid】\nCPU 10%"));
  setLanguage("en");
  const std::string english =
      AIClient::systemPrompt(AIIntensity::standard, "CPU 10%", "", debianGnome);
  // The live heading follows the final check after a single blank line, so an empty earlier
  // summary leaves neither its heading nor a stray gap.
  EXPECT_TRUE(english.ends_with(
      "JSON braces.\n\n[Live summary of this Linux desktop — use only these paths/bundleIDs/pids]"
      "\nCPU 10%"));
  EXPECT_EQ(english.find("[Earlier conversation summary"), std::string::npos);
}

AIMessage message(AIMessage::Role role, std::string content) {
  AIMessage made;
  made.role = role;
  made.content = std::move(content);
  return made;
}

// Even positions are user messages and odd ones assistant messages, with the position appended to
// the text: alternating(3, "m") gives m0 from the user, m1 from the assistant and m2 from the
// user.
std::vector<AIMessage> alternating(std::size_t count, const std::string& text) {
  std::vector<AIMessage> messages;
  for (std::size_t index = 0; index < count; ++index) {
    messages.push_back(message(index % 2 == 0 ? AIMessage::Role::user : AIMessage::Role::assistant,
                               text + std::to_string(index)));
  }
  return messages;
}

TEST(AIHistoryPackingTests, OlderMessagesFoldIntoLabelledSummaryLines) {
  std::vector<AIMessage> messages = alternating(6, "m");
  // The system message sits between two messages that get folded, so it would show up in the
  // summary if packing did not drop it. Of the other six, four are kept and m0 and m1 are folded
  // below the existing summary.
  messages.insert(messages.begin() + 1, message(AIMessage::Role::system, "never sent"));
  const auto packed = AIClient::packHistory(messages, 4, 12000, "earlier");
  EXPECT_EQ(packed.summary, "earlier\n用户：m0\n助手：m1");
  ASSERT_EQ(packed.recent.size(), 4U);
  EXPECT_EQ(packed.recent[0].content, "m2");
  EXPECT_TRUE(packed.didCompress);

  // A limit of 0 does not fold everything: three messages are fewer than the four that are kept
  // regardless, so all stay and no summary is made.
  const auto fewer = AIClient::packHistory(alternating(3, "m"), 0, 12000, std::nullopt);
  EXPECT_EQ(fewer.summary, std::nullopt);
  EXPECT_EQ(fewer.recent.size(), 3U);
  EXPECT_FALSE(fewer.didCompress);
}

TEST(AIHistoryPackingTests, FoldedTextsAreCutByCharactersAndTheSummaryIsCapped) {
  // 230 characters of CJK and emoji: the cut counts characters, never bytes.
  std::string long230;
  for (int index = 0; index < 115; ++index) {
    long230 += "字😀";
  }
  std::vector<AIMessage> messages = {message(AIMessage::Role::user, long230)};
  for (const AIMessage& recent : alternating(4, "r")) {
    messages.push_back(recent);
  }
  const auto packed = AIClient::packHistory(messages, 4, 100000, std::nullopt);
  std::string cut;
  // 110 pairs are 220 characters, the length at which a folded text is cut. In UTF-8 a pair takes
  // 3 + 4 bytes, so a cut at 220 bytes would stop after about 31 pairs.
  for (int index = 0; index < 110; ++index) {
    cut += "字😀";
  }
  EXPECT_EQ(packed.summary, "用户：" + cut);

  const std::string existing(5000, 'e');
  const auto capped = AIClient::packHistory(messages, 4, 100000, existing);
  // 5000 + 1 line feed + 3 label characters + 220 make 5224 characters. The cap keeps the last
  // 3500, so the new 224 survive whole with 3276 of the old ones, and the leading ellipsis brings
  // the total to 3501.
  const std::string extended = existing + "\n用户：" + cut;
  ASSERT_TRUE(capped.summary.has_value());
  EXPECT_TRUE(capped.summary->starts_with("…"));
  EXPECT_TRUE(capped.summary->ends_with("\n用户：" + cut));
  EXPECT_EQ(*capped.summary, "…" + Text::characterSuffix(extended, 3500));
  EXPECT_EQ(Text::characterCount(*capped.summary), 3501U);

  // Four messages leave nothing to fold, so the cap is not applied even though the summary has
  // 5000 characters. didCompress is still true, because an earlier summary is being carried along.
  const auto untouched = AIClient::packHistory(alternating(4, "r"), 4, 100000, existing);
  EXPECT_EQ(untouched.summary, existing) << "a summary that is not extended passes unchanged";
  EXPECT_TRUE(untouched.didCompress);
}

TEST(AIHistoryPackingTests, TheBudgetFoldsTheOldestButNeverTheLastFour) {
  const std::string longText(60, 'x');
  // Each text has 61 characters, 305 in all against a budget of 100. Folding the first still
  // leaves 244, but packing stops at four messages.
  const auto five = AIClient::packHistory(alternating(5, longText), 6, 100, std::nullopt);
  // A fold forced by the budget puts a line feed before its line even when no summary came before
  // it, unlike the fold by message count tested above.
  EXPECT_EQ(five.summary, "\n用户：" + longText + "0");
  EXPECT_EQ(five.recent.size(), 4U);
  EXPECT_TRUE(five.didCompress);

  const auto four = AIClient::packHistory(alternating(4, longText), 6, 100, std::nullopt);
  EXPECT_EQ(four.summary, std::nullopt);
  EXPECT_EQ(four.recent.size(), 4U);
  EXPECT_FALSE(four.didCompress);

  // The limit of 6 folds one of the seven messages and the budget folds two more. Were -5 turned
  // into a huge unsigned number, six would remain.
  const auto negative = AIClient::packHistory(alternating(7, "y"), 6, -5, std::nullopt);
  EXPECT_EQ(negative.recent.size(), 4U);
}

TEST(AIHistoryPackingTests, AnAssistantReplyFoldsWithoutItsActionBlock) {
  // The fenced block is for the program, not the reader, so it must not reach the summary. The
  // line feed before it goes too.
  std::vector<AIMessage> messages = {message(
      AIMessage::Role::assistant,
      "Try this.\n```tovik-json\n{\"summary\":\"s\",\"actions\":[{\"type\":\"cleanup\"}]}\n```")};
  for (const AIMessage& recent : alternating(4, "r")) {
    messages.push_back(recent);
  }
  const auto packed = AIClient::packHistory(messages, 4, 100000, std::nullopt);
  EXPECT_EQ(packed.summary, "助手：Try this.");
}

}  // namespace
}  // namespace corvane

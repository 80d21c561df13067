/*
 * Chooses the pet's remarks: fixed pools of lines in two languages, sentences built around a
 * finding, a size, a load or an app name, and one entry point that picks by mood. That entry point
 * draws from a pool suited to the mood, but idle and happy can first get a line from dramaLine,
 * which is limited by a time kept in the user defaults. Randomness, defaults and clock are passed
 * in, and the code keeps no variables of its own between calls.
 */
#include "Services/Pet/PetBanter.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <PlatformKit/Text.hpp>

#include "Foundation/Format/Format.hpp"

namespace corvane::PetBanter {
namespace {

constexpr std::array<std::string_view, 3> statusTalkEnglish = {
    "Thinking — one sec.",
    "Hang on, putting it together.",
    "On it — almost there.",
};
constexpr std::array<std::string_view, 3> statusTalkChinese = {
    "我想想，稍等一下。",
    "等我捋一捋再说。",
    "正在看你的问题，马上好。",
};

constexpr std::array<std::string_view, 3> statusHappyEnglish = {
    "Chat’s open — fire away.",
    "I’m here. Take your time.",
    "You opened up; I’m listening.",
};
constexpr std::array<std::string_view, 3> statusHappyChinese = {
    "对话框开了，有事直接说。",
    "我在呢，慢慢说就行。",
    "你来了，我听着。",
};

constexpr std::array<std::string_view, 4> statusScanEnglish = {
    "Taking a look — no stress.",
    "Checking now; back in a sec.",
    "Still looking — hang on.",
    "Figure out the why first, then we act.",
};
constexpr std::array<std::string_view, 4> statusScanChinese = {
    "我在帮你瞅一眼，别慌。",
    "正在看，马上说结果。",
    "还在查，稍等我一下。",
    "先看清楚，再决定动不动手。",
};

constexpr std::array<std::string_view, 5> statusAlertEnglish = {
    "Small thing when you have a sec.",        "One item worth a glance — no panic.",
    "I left a note for you; open when ready.", "Just a gentle nudge, no rush.",
    "It’ll feel lighter after a quick look.",
};
constexpr std::array<std::string_view, 5> statusAlertChinese = {
    "有点小事想跟你说，空了看一眼就好。", "有一件事值得瞄一眼，不急着吓你。",
    "我帮你记着一件事，点开就能看。",     "提个醒而已，忙完再处理也行。",
    "处理完会更轻松一点，有空来一下。",
};

constexpr std::array<std::string_view, 5> statusIdleEnglish = {
    "All good for now.",          "Looks fine — I’ve got an eye on it.", "I’m here if you need me.",
    "Computer’s quiet, so am I.", "Watching quietly. No rush.",
};
constexpr std::array<std::string_view, 5> statusIdleChinese = {
    "挺好的，暂时没事。",       "看着还行，我先帮你盯着。", "我就在这儿，有事喊我。",
    "电脑挺安静，我也歇会儿。", "先看着，不瞎折腾。",
};

constexpr std::array<std::string_view, 10> dramaEnglish = {
    "Look first, clean second.",
    "No scare scans. No fake speed-ups.",
    "Caches building little condos again.",
    "Laggy? See who’s busy first.",
    "A little tidy-up when you can.",
    "Trash goes to the Bin — always.",
    "Slow is fine. Blind cleaning isn’t.",
    "On duty. Just holler.",
    "Find the why, then the fix.",
    "Busy is fine. Chaos isn’t.",
};
constexpr std::array<std::string_view, 10> dramaChinese = {
    "记住哦：先看清楚，再动手清。", "主打一个不吓人、也不假加速。", "好家伙，缓存又想住大房子了。",
    "卡的话，先瞅瞅是谁在忙。",     "有空就顺手清一清，轻松点。",   "垃圾先丢进废纸篓，别硬删。",
    "慢一点。想明白了再点确认。",   "本豆在岗，有事喊一声。",       "先问为什么卡，再谈怎么清。",
    "忙可以，瞎忙就算了。",
};

constexpr std::array<std::string_view, 5> lineAISetupPoolEnglish = {
    "AI is off. Add an API Key in Settings to chat.",
    "Want to talk? Turn on AI and paste your Key.",
    "Cleanup works without AI; chat needs a Key.",
    "Still here — no model yet. Settings → API Key.",
    "Gray means AI is off. Configure a Key to chat.",
};
constexpr std::array<std::string_view, 5> lineAISetupPoolChinese = {
    "AI 先关着。要点对话，去设置填 API Key。",     "想聊一句？设置里开 AI、填上 Key 就行。",
    "清理不用 AI；闲聊要 API Key，点我或进设置。", "我还在岗，只是没接模型。设置 → 填 Key。",
    "灰色是没开 AI。去设置配 Key，就能聊。",
};

// The span points into a constant array that lives as long as the program, so a caller may hold on
// to it.
template <std::size_t N, std::size_t M>
std::span<const std::string_view> pick(PetBanterLanguage language,
                                       const std::array<std::string_view, N>& english,
                                       const std::array<std::string_view, M>& chinese) {
  // Checked at compile time, so a line added to one language alone stops the build.
  static_assert(N == M, "both languages hold the same lines");
  if (language == PetBanterLanguage::english) {
    return english;
  }
  return chinese;
}

bool english(PetBanterLanguage language) {
  return language == PetBanterLanguage::english;
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) {
    text += part;
  }
  return text;
}

double secondsSince1970(const Clock& clock) {
  return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
}

// The drama line, when the gate is open and the draw falls below one half.
std::optional<std::string> dramaLine(PetBanterLanguage language, const PetBanterDraws& draws) {
  const double last = draws.defaults.real(lastDramaAtKey).valueOr(0);
  const double now = secondsSince1970(draws.clock);
  // A stored time that is absent, not positive or not finite opens the gate at once. Otherwise 300
  // seconds must have passed: after a line at 1000, 1299 is too early and 1300 is enough.
  const bool open = !std::isfinite(last) || last <= 0 || now - last >= dramaSpacingSeconds;
  // A closed gate returns without using up a draw. A draw of one half or more leaves the stored
  // time alone, so the next call may try again.
  if (!open || draws.random.unit() >= 0.5) {
    return std::nullopt;
  }
  std::string chosen = randomLine(drama(language), draws.random);
  (void)draws.defaults.set(lastDramaAtKey, PropertyValue(now));
  return chosen;
}

}  // namespace

std::span<const std::string_view> statusTalk(PetBanterLanguage language) {
  return pick(language, statusTalkEnglish, statusTalkChinese);
}
std::span<const std::string_view> statusHappy(PetBanterLanguage language) {
  return pick(language, statusHappyEnglish, statusHappyChinese);
}
std::span<const std::string_view> statusScan(PetBanterLanguage language) {
  return pick(language, statusScanEnglish, statusScanChinese);
}
std::span<const std::string_view> statusAlert(PetBanterLanguage language) {
  return pick(language, statusAlertEnglish, statusAlertChinese);
}
std::span<const std::string_view> statusIdle(PetBanterLanguage language) {
  return pick(language, statusIdleEnglish, statusIdleChinese);
}
std::span<const std::string_view> drama(PetBanterLanguage language) {
  return pick(language, dramaEnglish, dramaChinese);
}
std::span<const std::string_view> lineAISetupPool(PetBanterLanguage language) {
  return pick(language, lineAISetupPoolEnglish, lineAISetupPoolChinese);
}

// The pool must hold at least one line, as the drawn index is used without a check.
std::string randomLine(std::span<const std::string_view> pool, RandomSource& random) {
  return std::string(pool[random.index(pool.size())]);
}

std::string line(const DiagnosticFinding& finding, PetBanterLanguage language) {
  std::string title = Text::trimmingWhitespaceAndNewlines(finding.title);
  // A title of 22 characters stays whole; one of 23 becomes 20 characters and the ellipsis, 21 in
  // all. The count goes through Text because title.size() would count bytes, several for each
  // Chinese character.
  if (Text::characterCount(title) > 22) {
    title = Text::characterPrefix(title, 20) + "\u2026";
  }
  switch (finding.severity) {
    case FindingSeverity::info:
      return english(language) ? concat({"FYI: ", title, "."})
                               : concat({"顺带说一声：", title, "。"});
    case FindingSeverity::warn:
      return english(language) ? concat({"Just noting: ", title, "."})
                               : concat({"提一句：", title, "，不急也行。"});
    case FindingSeverity::high:
      return english(language) ? concat({"Heads-up: ", title, ". Worth a quick look."})
                               : concat({"有件事比较急：", title, "，有空点开看看？"});
  }
  return {};
}

std::string lineCleanup(std::uint64_t bytes, PetBanterLanguage language) {
  const std::string size = Format::bytes(static_cast<double>(bytes));
  return english(language)
             ? concat({"About ", size, " you could free up \u2014 want to open Cleanup?"})
             : concat({"大概有 ", size, " 能腾出来，要不要打开清理页瞅一眼？"});
}

std::string percent(double fraction) {
  const double scaled = fraction * 100;
  // Tested after the multiplication, so a huge fraction that overflows to infinity also reads 0.
  if (!std::isfinite(scaled)) {
    return "0";
  }
  // Adding zero turns a negative zero into zero.
  const double rounded = std::round(scaled) + 0.0;
  // Room for the largest finite double, 309 digits, with a sign and the terminator.
  std::array<char, 400> text{};
  std::snprintf(text.data(), text.size(), "%.0f", rounded);
  return text.data();
}

// Names one cause at most, and the processor goes before memory: a cpu of 0.9 with memory pressed
// gives the processor line with 90.
std::string lineMonitorPressure(double cpu, double ram, bool ramPressureElevated,
                                PetBanterLanguage language) {
  if (std::isfinite(cpu) && cpu >= 0.85) {
    const std::string value = percent(cpu);
    return english(language) ? concat({"Your computer\u2019s been busy (~", value,
                                       "%). Want to see who\u2019s working?"})
                             : concat({"电脑有点忙（占用大约 ", value, "%），要看看是谁在跑吗？"});
  }
  // The flag alone decides; `ram` only supplies the number shown.
  if (ramPressureElevated) {
    const std::string value = percent(ram);
    return english(language)
               ? concat({"Memory\u2019s a bit tight (~", value, "%). Peek at what\u2019s running?"})
               : concat({"内存有点吃紧（大约 ", value, "%），要不要看一眼在跑什么？"});
  }
  // Serves pressure that neither test above caught, such as a tight disk.
  return english(language) ? "Things feel a bit heavy \u2014 open Monitor when you can."
                           : "电脑最近有点喘，要不要打开监控看看？";
}

std::string linePendingUninstall(std::string_view name, PetBanterLanguage language) {
  std::string shown = Text::trimmingWhitespaceAndNewlines(name);
  // Checked after trimming, so a name made of spaces also gets the general wording.
  if (shown.empty()) {
    shown = english(language) ? "an app" : "那个软件";
  }
  return english(language)
             ? concat({"Still one step left for ", shown, " \u2014 open Software when ready."})
             : concat({shown, " 这边还有一步，打开软件页就能接着弄。"});
}

// Talk, alert, scan and sleep each draw straight from one pool. Idle and happy can leave the
// switch to try a drama line first, and use their own pool when dramaLine returns nothing.
std::string line(PetMood mood, std::int64_t highFindings, PetBanterLanguage language,
                 const PetBanterDraws& draws) {
  switch (mood) {
    case PetMood::talk:
      return randomLine(statusTalk(language), draws.random);
    case PetMood::alert:
      return randomLine(statusAlert(language), draws.random);
    case PetMood::scan:
      return randomLine(statusScan(language), draws.random);
    case PetMood::sleep:
      return randomLine(lineAISetupPool(language), draws.random);
    case PetMood::idle:
      // With high findings, a draw below 0.55 borrows an alert line, and a higher one goes on as
      // for an ordinary idle mood. Without high findings no draw is made here.
      if (highFindings > 0 && draws.random.unit() < 0.55) {
        return randomLine(statusAlert(language), draws.random);
      }
      break;
    case PetMood::happy:
      break;
  }
  if (auto chosen = dramaLine(language, draws)) {
    return *std::move(chosen);
  }
  return randomLine(mood == PetMood::happy ? statusHappy(language) : statusIdle(language),
                    draws.random);
}

}  // namespace corvane::PetBanter

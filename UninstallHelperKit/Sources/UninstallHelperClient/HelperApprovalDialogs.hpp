// The two questions the helper's registration asks: whether to enable the helper, and (never on
// Linux, where systemd asks no approval of its own) whether the background helper was approved.
// Their texts are built in, English and Simplified Chinese, chosen afresh for every question by
// the app's language setting.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class UserDefaults;
class MainQueue;

namespace HelperApprovalDialogs {

struct Texts {
  std::string title;
  std::string message;
  std::string action;
  std::string cancel;
  friend bool operator==(const Texts&, const Texts&) = default;
};

// Shows one question and calls its answer once, true for the action button. Runs on the main
// thread.
using Presenter = std::function<void(const Texts&, std::function<void(bool)> answer)>;
// Asks one question and waits for the answer.
using Confirm = std::function<bool(const Texts&)>;

// The language rule: "app.language" when it is exactly "en" or "zh-Hans", else the first of
// `preferredLanguages` ("zh-Hans" when there is none); English for a language beginning with
// "en", Simplified Chinese for every other.
[[nodiscard]] bool usesEnglish(const std::optional<std::string>& appLanguage,
                               const std::vector<std::string>& preferredLanguages);

[[nodiscard]] Texts enableTexts(bool english);
[[nodiscard]] Texts approvalTexts(bool english);
// Each question's texts by the rule, with "app.language" from `defaults` and this process's
// preferred languages, read now.
[[nodiscard]] Texts enableTexts(const UserDefaults& defaults);
[[nodiscard]] Texts approvalTexts(const UserDefaults& defaults);

// A confirm that shows its question with `presenter` on `queue`'s thread and blocks the calling
// thread, which must not be that one, until it is answered.
[[nodiscard]] Confirm onMainQueue(Presenter presenter, MainQueue& queue);

// Where another system would open its settings for the helper's approval; Linux has none.
void openSystemSettings();

}  // namespace HelperApprovalDialogs
}  // namespace corvane

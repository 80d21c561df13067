/*
 * Picks the wording of the helper's questions and carries a question from a worker thread to the
 * main queue and its answer back. The text functions share one language decision, made from the
 * stored setting and the preferred languages. onMainQueue() joins the two threads with a shared
 * PendingAnswer: the worker blocks on its future while the posted task hands the presenter a
 * callback that fulfils it.
 */
#include <future>
#include <memory>

#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/PreferredLanguages.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <UninstallHelperClient/HelperApprovalDialogs.hpp>

namespace corvane::HelperApprovalDialogs {

bool usesEnglish(const std::optional<std::string>& appLanguage,
                 const std::vector<std::string>& preferredLanguages) {
  std::string language;
  // The setting must match exactly, so a stored "en-GB" is passed over and the preferred languages
  // decide: {"en-GB", "fr"} gives English, {"fr", "en"} gives Chinese because only the first entry
  // counts.
  if (appLanguage == "en" || appLanguage == "zh-Hans") {
    language = *appLanguage;
  } else {
    language = preferredLanguages.empty() ? std::string("zh-Hans") : preferredLanguages.front();
  }
  return language.starts_with("en");
}

namespace {

bool englishFor(const UserDefaults& defaults) {
  const auto stored = defaults.string("app.language");
  return usesEnglish(stored ? std::optional<std::string>(*stored) : std::nullopt,
                     PreferredLanguages::current());
}

}  // namespace

std::string text(const UserDefaults& defaults, std::string_view chinese, std::string_view english) {
  return std::string(englishFor(defaults) ? english : chinese);
}

Texts enableTexts(bool english) {
  if (english) {
    return {"Enable the uninstall helper?",
            "Some apps need administrator permission to move to Trash. The helper handles only "
            "apps you confirm. The system asks for an administrator password when needed. "
            "Enabling it does not delete any files.",
            "Enable Helper", "Cancel"};
  }
  return {"启用卸载助手？",
          "部分应用需要管理员权限才能移入废纸篓。助手仅处理你确认过的应用。需要时系统会请求管理员"
          "密码；这不会立即删除任何文件。",
          "启用助手", "取消"};
}

Texts approvalTexts(bool english) {
  if (english) {
    return {"Approve the background helper first",
            "Allow Corvane's background item in System Settings, then choose Continue. The "
            "system asks for an administrator password when needed. You can cancel to keep the "
            "app.",
            "Approved, Continue", "Cancel"};
  }
  return {"请先批准后台卸载助手",
          "请在打开的系统设置中允许 Corvane 的后台项目，再点‘已批准，继续’。需要时系统会请求管"
          "理员密码；你也可以取消并保留应用。",
          "已批准，继续", "取消"};
}

Texts enableTexts(const UserDefaults& defaults) {
  return enableTexts(englishFor(defaults));
}

Texts approvalTexts(const UserDefaults& defaults) {
  return approvalTexts(englishFor(defaults));
}

namespace {

// The one answer to a question; a question dropped unanswered (its task discarded with the queue,
// or its callback with the presenter) is answered "no", so the asking thread never waits forever.
class PendingAnswer {
 public:
  PendingAnswer() = default;
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  ~PendingAnswer() { give(false); }

  [[nodiscard]] std::future<bool> future() { return promise_.get_future(); }
  // The first answer wins. A second set_value would throw, so call_once turns later calls,
  // including the destructor's give(false) after a real answer, into no-ops.
  void give(bool confirmed) {
    std::call_once(once_, [&] { promise_.set_value(confirmed); });
  }

 private:
  std::promise<bool> promise_;
  std::once_flag once_;
};

}  // namespace

Confirm onMainQueue(Presenter presenter, MainQueue& queue) {
  // The queue is captured by reference and must outlive the returned function.
  return [presenter = std::move(presenter), &queue](const Texts& texts) {
    auto pending = std::make_shared<PendingAnswer>();
    std::future<bool> answer = pending->future();
    // Ownership moves out of this frame into the task, then into the callback. A copy kept here
    // would hold the PendingAnswer alive while get() blocks, so a dropped task could no longer
    // answer "no". It is a shared_ptr because std::function needs a copyable callable.
    queue.post([presenter, texts, pending = std::move(pending)]() mutable {
      presenter(texts,
                [pending = std::move(pending)](bool confirmed) { pending->give(confirmed); });
    });
    return answer.get();
  };
}

void openSystemSettings() {}

}  // namespace corvane::HelperApprovalDialogs

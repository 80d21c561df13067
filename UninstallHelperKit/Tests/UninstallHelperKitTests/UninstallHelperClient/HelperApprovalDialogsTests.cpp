// The dialogs' language rule and texts, and the confirm that asks on the main queue.
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <UninstallHelperClient/HelperApprovalDialogs.hpp>

namespace corvane {
namespace {

namespace Dialogs = HelperApprovalDialogs;

// The cases pin the rule down: "en" and "zh-Hans" decide by themselves, and any other setting
// tried here, "zh-Hant" and "de" included, defers to the first preferred language. A region such
// as "en-GB" still counts as English, a later "en" after "fr" does not, and an empty list means
// Chinese.
TEST(HelperApprovalDialogsTests, TheAppLanguageWinsAndOtherwiseTheFirstPreferredLanguage) {
  struct Case {
    std::optional<std::string> appLanguage;
    std::vector<std::string> preferred;
    bool english;
  };
  const std::vector<Case> cases = {
      {"en", {"fr"}, true},
      {"zh-Hans", {"en-GB"}, false},
      {"system", {"en-GB", "fr"}, true},
      {std::nullopt, {"en-GB"}, true},
      {"zh-Hant", {"en-US"}, true},
      {"system", {"fr", "en"}, false},
      {std::nullopt, {}, false},
      {"de", {"zh-CN"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dialogs::usesEnglish(c.appLanguage, c.preferred), c.english)
        << c.appLanguage.value_or("absent") << " " << (c.preferred.empty() ? "" : c.preferred[0]);
  }
}

// Titles and buttons are compared whole, while the longer messages are checked just for words they
// must or must not contain.
TEST(HelperApprovalDialogsTests, EachDialogHasItsTextsInBothLanguages) {
  EXPECT_EQ(Dialogs::enableTexts(true).title, "Enable the uninstall helper?");
  EXPECT_EQ(Dialogs::enableTexts(true).action, "Enable Helper");
  EXPECT_EQ(Dialogs::enableTexts(false).title, "启用卸载助手？");
  EXPECT_EQ(Dialogs::enableTexts(false).action, "启用助手");
  EXPECT_EQ(Dialogs::approvalTexts(true).title, "Approve the background helper first");
  EXPECT_EQ(Dialogs::approvalTexts(true).action, "Approved, Continue");
  EXPECT_EQ(Dialogs::approvalTexts(false).title, "请先批准后台卸载助手");
  EXPECT_EQ(Dialogs::approvalTexts(false).action, "已批准，继续");
  for (const bool english : {true, false}) {
    EXPECT_EQ(Dialogs::enableTexts(english).cancel, english ? "Cancel" : "取消");
    EXPECT_EQ(Dialogs::approvalTexts(english).cancel, english ? "Cancel" : "取消");
    // Linux asks for the administrator's password itself; there is no macOS to name.
    for (const Dialogs::Texts& texts :
         {Dialogs::enableTexts(english), Dialogs::approvalTexts(english)}) {
      EXPECT_EQ(texts.message.find("macOS"), std::string::npos) << texts.message;
      EXPECT_EQ(texts.message.find("Login Items"), std::string::npos) << texts.message;
      EXPECT_NE(texts.message.find(english ? "administrator password" : "管理员密码"),
                std::string::npos)
          << texts.message;
    }
  }
}

// The question is asked from a second thread because confirm blocks until answered, while this
// thread drains the queue and so plays the main one.
TEST(HelperApprovalDialogsTests, TheConfirmAsksOnTheMainQueueAndWaitsForTheAnswer) {
  MainQueue queue(std::make_shared<SystemClock>());
  std::vector<std::string> shown;
  std::thread::id presentedOn;
  const Dialogs::Confirm confirm = Dialogs::onMainQueue(
      [&](const Dialogs::Texts& texts, std::function<void(bool)> answer) {
        presentedOn = std::this_thread::get_id();
        shown.push_back(texts.title);
        // Only the English title gets a yes, so the expected answer equals `english` in both
        // rounds.
        answer(texts.title == "Enable the uninstall helper?");
        answer(false);  // a second answer is ignored
      },
      queue);
  for (const bool english : {true, false}) {
    // Starting from the opposite of the expected answer makes the test fail if confirm's result is
    // not stored.
    bool answer = !english;
    std::thread asking([&] { answer = confirm(Dialogs::enableTexts(english)); });
    // A drain that ran nothing returns 0, which happens until the asking thread has posted its
    // task.
    while (queue.drain() == 0) {
      std::this_thread::yield();
    }
    // The join also makes the other thread's write to `answer` visible before it is read.
    asking.join();
    EXPECT_EQ(answer, english);
  }
  EXPECT_EQ(presentedOn, std::this_thread::get_id());
  EXPECT_EQ(shown.size(), 2u);
}

// A question can be lost in two places: in the queue before it is shown, or in a presenter that
// releases its callback. Either way the asking thread must wake with a no; otherwise the join
// below would hang.
TEST(HelperApprovalDialogsTests, AQuestionDroppedUnansweredIsAnsweredNo) {
  for (const bool queueDropsIt : {true, false}) {
    // The queue is held by pointer so that the test can destroy it while a question is pending.
    auto queue = std::make_unique<MainQueue>(std::make_shared<SystemClock>());
    std::function<void(bool)> kept;
    const Dialogs::Confirm confirm = Dialogs::onMainQueue(
        [&](const Dialogs::Texts&, std::function<void(bool)> answer) { kept = std::move(answer); },
        *queue);
    // Left empty at first, so an answer that was not stored differs from a real no.
    std::optional<bool> answer;
    std::thread asking([&] { answer = confirm(Dialogs::enableTexts(true)); });
    if (queueDropsIt) {
      // The asking thread's task may not have been posted yet: wait until it is, then drop it.
      while (queue->timeUntilNextTask() == std::nullopt) {
        std::this_thread::yield();
      }
      // Destroying the queue discards the posted task before the presenter has run, so `kept`
      // stays empty in this round.
      queue.reset();
    } else {
      while (queue->drain() == 0) {
        std::this_thread::yield();
      }
      kept = nullptr;  // the presenter lets go of the question without answering
    }
    asking.join();
    EXPECT_EQ(answer, false) << (queueDropsIt ? "task discarded" : "callback dropped");
  }
}

}  // namespace
}  // namespace corvane

// The privileged helper's two questions as the application shows them: drawn in both languages
// and appearances (saved as snapshots/helper-dialog-*.png for people to look at), answered once,
// cancelled by Escape wherever the focus is, and lying over the main window when that is shown.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "App/ApplicationSetup.hpp"
#include "App/HelperDialogPresenter.hpp"
#include "Foundation/Theme/AppAppearance.hpp"
#include "Services/Navigation/MainWindowRouter.hpp"
#include "ShownTextAudit.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

namespace Dialogs = HelperApprovalDialogs;

// Handling one event can post others, such as a redraw after a show, so the loop is turned five
// times. Each turn ends after 20 ms or sooner when nothing is pending, which bounds the whole at
// about 100 ms.
void settle() {
  for (int turn = 0; turn < 5; ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// Two languages, two questions and two appearances give eight images, for example
// helper-dialog-enable-en-dark.png.
TEST(HelperDialogTests, BothQuestionsAreDrawnInBothLanguagesAndAppearances) {
  UserDefaults& defaults = UserDefaults::standard();
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  HelperDialogPresenter presenter(engine);
  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  for (const char* language : {"en", "zh-Hans"}) {
    // The language is stored before the texts are made, since enableTexts and approvalTexts take
    // it from these defaults. The appearance is likewise stored before each window is built.
    ASSERT_TRUE(defaults.set("app.language", language).hasValue());
    const std::vector<std::pair<const char*, Dialogs::Texts>> dialogs = {
        {"enable", Dialogs::enableTexts(defaults)}, {"approval", Dialogs::approvalTexts(defaults)}};
    for (const auto& [name, texts] : dialogs) {
      EXPECT_EQ(texts.cancel, std::string(language) == "en" ? "Cancel" : "取消");
      for (const bool dark : {false, true}) {
        ASSERT_TRUE(defaults.set(storedAppearanceKey, dark ? "dark" : "light").hasValue());
        // No answer is wanted here, so the window is made without a callback and is simply
        // destroyed at the end of each turn.
        std::unique_ptr<QQuickWindow> window = presenter.makeWindow(texts, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->modality(), Qt::ApplicationModal);
        window->show();
        settle();
        const QImage image = window->grabWindow();
        ASSERT_FALSE(image.isNull());
        const std::string file = std::string("helper-dialog-") + name + "-" + language +
                                 (dark ? "-dark.png" : "-light.png");
        EXPECT_TRUE(image.save(QString::fromStdString((folder / file).string()))) << file;
        // The problems are joined into one string and compared with an empty one, so that a
        // failure prints every text in the wrong language.
        EXPECT_EQ(
            testing::ShownTextAudit::problems(window->contentItem(), QString::fromLatin1(language))
                .join('\n')
                .toStdString(),
            "")
            << file << ": texts not in the interface language";
      }
    }
  }
  // These are the process's shared defaults, so English and the light appearance are put back for
  // the tests that follow.
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  ASSERT_TRUE(defaults.set(storedAppearanceKey, "light").hasValue());
}

TEST(HelperDialogTests, EachQuestionIsAnsweredOnceAndAWindowClosedUnansweredCancels) {
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  HelperDialogPresenter presenter(engine);
  for (const bool confirmed : {true, false}) {
    std::vector<bool> answers;
    std::unique_ptr<QQuickWindow> window = presenter.makeWindow(
        Dialogs::enableTexts(true), [&answers](bool answer) { answers.push_back(answer); });
    ASSERT_NE(window, nullptr);
    window->show();
    settle();
    // `reply` is called by name through the meta-object, with the answer wrapped in a QVariant.
    // The second call gives the opposite answer, so the one recorded value shows that the first
    // call won, and destroying the window must not add another.
    QMetaObject::invokeMethod(window.get(), "reply", Q_ARG(QVariant, confirmed));
    QMetaObject::invokeMethod(window.get(), "reply", Q_ARG(QVariant, !confirmed));
    window.reset();
    EXPECT_EQ(answers, std::vector<bool>{confirmed});
  }
  // This window is never shown or answered. Its destruction alone must deliver false, or whoever
  // waits for the answer would wait for ever.
  std::vector<bool> answers;
  std::unique_ptr<QQuickWindow> unanswered = presenter.makeWindow(
      Dialogs::approvalTexts(true), [&answers](bool answer) { answers.push_back(answer); });
  unanswered.reset();
  EXPECT_EQ(answers, std::vector<bool>{false});
}

// At quit the presenter goes first: a question still on screen is cancelled, and so is one the
// client asks later, so the work waiting on the answer ends and the application can exit.
TEST(HelperDialogTests, QuestionsOpenOrAskedWhenThePresenterGoesAreCancelled) {
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  // The answers and the client are declared outside the presenter's scope: the client is called
  // again after the presenter has gone, and its callbacks still need the list.
  std::vector<bool> answers;
  HelperApprovalDialogs::Presenter client;
  {
    HelperDialogPresenter presenter(engine);
    client = presenter.presenter();
    client(Dialogs::enableTexts(true), [&answers](bool answer) { answers.push_back(answer); });
    settle();
    EXPECT_TRUE(answers.empty()) << "on screen, unanswered";
  }
  EXPECT_EQ(answers, std::vector<bool>{false});
  // The client must notice that its presenter is gone and answer false within the call, as no
  // events are processed before the check.
  client(Dialogs::approvalTexts(true), [&answers](bool answer) { answers.push_back(answer); });
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

// Escape answers "cancel" wherever the keyboard focus is: on either button or on neither; the
// action button has it at first.
TEST(HelperDialogTests, EscapeCancelsWhereverTheFocusIs) {
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  HelperDialogPresenter presenter(engine);
  // The empty name stands for neither button: the focus then goes to the window's content item.
  for (const char* name : {"helperDialogAction", "helperDialogCancel", ""}) {
    std::vector<bool> answers;
    std::unique_ptr<QQuickWindow> window = presenter.makeWindow(
        Dialogs::enableTexts(true), [&answers](bool answer) { answers.push_back(answer); });
    ASSERT_NE(window, nullptr);
    window->show();
    // An item has active focus only in an active window, so activation is requested before the
    // focus is checked.
    window->requestActivate();
    settle();
    auto* action = testing::findItem(window->contentItem(), QStringLiteral("helperDialogAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->hasActiveFocus()) << "the action button has the focus at first";
    QQuickItem* focused = *name == '\0'
                              ? window->contentItem()
                              : testing::findItem(window->contentItem(), QString::fromLatin1(name));
    ASSERT_NE(focused, nullptr) << name;
    focused->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(answers, std::vector<bool>{false}) << name;
    // Escape must also take the question off the screen, not only report the answer.
    EXPECT_FALSE(window->isVisible()) << name;
  }
}

TEST(HelperDialogTests, AQuestionLiesOverTheShownMainWindowAndStandsAloneOtherwise) {
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  HelperDialogPresenter presenter(engine);
  // present() returns no window, so it is looked up among the top-level windows by the English
  // action title that enableTexts(true) gives it. The visibility check passes over a question
  // answered earlier that may still exist.
  const auto presented = [&presenter]() -> QWindow* {
    std::optional<bool> answer;
    presenter.present(Dialogs::enableTexts(true), [&answer](bool value) { answer = value; });
    settle();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->property("actionTitle").toString() == QStringLiteral("Enable Helper") &&
          window->isVisible()) {
        return window;
      }
    }
    return nullptr;
  };
  QWindow* standalone = presented();
  ASSERT_NE(standalone, nullptr);
  EXPECT_EQ(standalone->transientParent(), nullptr);
  // The first question is answered before the second is asked, so the next search cannot find it
  // again.
  QMetaObject::invokeMethod(standalone, "reply", Q_ARG(QVariant, false));
  settle();

  QQuickWindow main;
  // The window gets the identifier of the main window and is shown before the second question,
  // which must then have it as its transient parent.
  main.setObjectName(MainWindowRouter::mainWindowIdentifier);
  main.resize(800, 600);
  main.show();
  settle();
  QWindow* over = presented();
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->transientParent(), &main);
  QMetaObject::invokeMethod(over, "reply", Q_ARG(QVariant, true));
  settle();
}

}  // namespace
}  // namespace corvane

/*
 * Turns a question's texts into a QML dialog window and carries the user's choice back to a
 * callback. `makeWindow` builds the window and gives it a relay child that holds the callback;
 * `present` then shows it and lets it delete itself once answered. The relay's destructor answers
 * too, so closing down a window by deletion still ends the question.
 */
#include "App/HelperDialogPresenter.hpp"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QUrl>
#include <utility>

#include "Services/Navigation/MainWindowRouter.hpp"

namespace corvane {
namespace {

// The main window when it is on screen.
QWindow* shownMainWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->objectName() == MainWindowRouter::mainWindowIdentifier && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace

HelperDialogAnswer::HelperDialogAnswer(std::function<void(bool)> answer, QObject* parent)
    : QObject(parent), answer_(std::move(answer)) {}

HelperDialogAnswer::~HelperDialogAnswer() {
  deliver(false);
}

// The callback is taken out of `answer_` before it runs, so a nested or later call finds nothing:
// after `deliver(true)`, the destructor's `deliver(false)` has no effect.
void HelperDialogAnswer::deliver(bool confirmed) {
  if (answer_) {
    std::exchange(answer_, nullptr)(confirmed);
  }
}

HelperDialogPresenter::HelperDialogPresenter(QQmlEngine& engine) : engine_(engine) {}

// Lowering the flag first means a question asked from within one of these answers is refused, not
// added to `windows_` during the loop.
HelperDialogPresenter::~HelperDialogPresenter() {
  *open_ = false;
  // Each window's answer relay is its child: deleting the window answers "no".
  for (const QPointer<QQuickWindow>& window : windows_) {
    delete window.data();
  }
}

std::unique_ptr<QQuickWindow> HelperDialogPresenter::makeWindow(
    const HelperApprovalDialogs::Texts& texts, std::function<void(bool)> answer) {
  QQmlComponent component(&engine_);
  component.setData("import Corvane\nHelperApprovalDialog {}", QUrl());
  std::unique_ptr<QObject> object(component.createWithInitialProperties({
      {QStringLiteral("message"), QString::fromStdString(texts.title)},
      {QStringLiteral("informativeText"), QString::fromStdString(texts.message)},
      {QStringLiteral("actionTitle"), QString::fromStdString(texts.action)},
      {QStringLiteral("cancelTitle"), QString::fromStdString(texts.cancel)},
  }));
  if (qobject_cast<QQuickWindow*>(object.get()) == nullptr) {
    qWarning("helper dialog: %s", qPrintable(component.errorString()));
    // No relay exists yet to answer on destruction, so the failure has to be answered here.
    if (answer) {
      answer(false);
    }
    return nullptr;
  }
  std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(object.release()));
  auto* relay = new HelperDialogAnswer(std::move(answer), window.get());
  QObject::connect(window.get(), SIGNAL(answer(bool)), relay, SLOT(deliver(bool)));
  return window;
}

void HelperDialogPresenter::present(const HelperApprovalDialogs::Texts& texts,
                                    std::function<void(bool)> answer) {
  std::unique_ptr<QQuickWindow> made = makeWindow(texts, std::move(answer));
  if (!made) {
    return;
  }
  QQuickWindow* window = made.release();
  QObject::connect(window, SIGNAL(answer(bool)), window, SLOT(deleteLater()));
  // The pointers turn null as answered windows delete themselves; dropping them here keeps the
  // list from growing with each question.
  std::erase_if(windows_, [](const QPointer<QQuickWindow>& shown) { return shown.isNull(); });
  windows_.emplace_back(window);
  window->setTransientParent(shownMainWindow());
  window->show();
  window->requestActivate();
}

HelperApprovalDialogs::Presenter HelperDialogPresenter::presenter() {
  // The functor shares the flag itself and tests it before touching `this`, which may be dangling
  // by then.
  return [this, open = open_](const HelperApprovalDialogs::Texts& texts,
                              std::function<void(bool)> answer) {
    if (!*open) {
      if (answer) {
        answer(false);
      }
      return;
    }
    present(texts, std::move(answer));
  };
}

}  // namespace corvane

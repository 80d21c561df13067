// Shows the privileged helper's questions: each as an application-modal window, transient for the
// main window when that is shown (so it lies over the window's in-window sheets), standalone
// otherwise. Main thread only. Questions still open when the presenter goes (at quit) are
// cancelled, and so is any asked after it: a helper call waits on its answer, and the background
// work that waits must end for the application to exit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <functional>
#include <memory>
#include <vector>

#include <UninstallHelperClient/HelperApprovalDialogs.hpp>

namespace corvane {

// Hands a dialog's answer on once; a dialog that goes away unanswered is cancelled.
class HelperDialogAnswer : public QObject {
  Q_OBJECT

 public:
  HelperDialogAnswer(std::function<void(bool)> answer, QObject* parent);
  ~HelperDialogAnswer() override;
  Q_DISABLE_COPY_MOVE(HelperDialogAnswer)

 public Q_SLOTS:
  void deliver(bool confirmed);

 private:
  std::function<void(bool)> answer_;
};

class HelperDialogPresenter {
 public:
  // `engine` makes the windows and must outlive the presenter.
  explicit HelperDialogPresenter(QQmlEngine& engine);
  HelperDialogPresenter(const HelperDialogPresenter&) = delete;
  HelperDialogPresenter& operator=(const HelperDialogPresenter&) = delete;
  ~HelperDialogPresenter();

  // Shows `texts` and calls `answer` once when the user chooses; the window then goes away.
  void present(const HelperApprovalDialogs::Texts& texts, std::function<void(bool)> answer);

  // The presenter as the client takes it; once this presenter is gone it cancels every question.
  [[nodiscard]] HelperApprovalDialogs::Presenter presenter();

  // The window for `texts`, not yet shown, answering through `answer`; nothing when the QML
  // cannot be loaded.
  [[nodiscard]] std::unique_ptr<QQuickWindow> makeWindow(const HelperApprovalDialogs::Texts& texts,
                                                         std::function<void(bool)> answer);

 private:
  QQmlEngine& engine_;
  // Shared with the client's presenter, which may be called after this object is gone.
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
  std::vector<QPointer<QQuickWindow>> windows_;
};

}  // namespace corvane

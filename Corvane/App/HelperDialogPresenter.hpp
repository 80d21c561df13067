// Shows the privileged helper's questions: each as an application-modal window, transient for the
// main window when that is shown (so it lies over the window's in-window sheets), standalone
// otherwise. Main thread only.
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <functional>
#include <memory>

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

  // Shows `texts` and calls `answer` once when the user chooses; the window then goes away.
  void present(const HelperApprovalDialogs::Texts& texts, std::function<void(bool)> answer);

  // The presenter as the client takes it.
  [[nodiscard]] HelperApprovalDialogs::Presenter presenter();

  // The window for `texts`, not yet shown, answering through `answer`; nothing when the QML
  // cannot be loaded.
  [[nodiscard]] std::unique_ptr<QQuickWindow> makeWindow(const HelperApprovalDialogs::Texts& texts,
                                                         std::function<void(bool)> answer);

 private:
  QQmlEngine& engine_;
};

}  // namespace corvane

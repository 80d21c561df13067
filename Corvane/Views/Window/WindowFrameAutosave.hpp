// Saves a window's frame in the user defaults whenever the user moves or resizes it, a moment
// after the change settles, and at once when the window is hidden or destroyed. A maximized,
// full-screen or minimized window keeps the frame it had before.
#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

#include <PlatformKit/UserDefaults.hpp>

class QWindow;

namespace corvane {

class WindowFrameAutosave final : public QObject {
  Q_OBJECT

 public:
  // How long a frame must stay unchanged before it is written.
  static constexpr int settleMilliseconds = 400;

  // Becomes a child of `window`; `defaults` must outlive the window.
  WindowFrameAutosave(QWindow& window, UserDefaults& defaults, bool withOrigin);
  Q_DISABLE_COPY_MOVE(WindowFrameAutosave)
  ~WindowFrameAutosave() override;

  // Writes a pending change now.
  void flush();

 private:
  void frameChanged();
  void stateChanged(Qt::WindowState state);

  QWindow& window_;
  UserDefaults& defaults_;
  bool withOrigin_;
  QRect normalFrame_;
  // The frame as of the last write (or of the start): the window system may report the new
  // geometry of a maximized window before its new state, so that burst is rolled back.
  QRect settledFrame_;
  bool pending_ = false;
  QTimer settleTimer_;
};

}  // namespace corvane

// An invisible item that reports whether the window it lives in is visible: shown and not
// minimized. Where the window system hides minimisation from applications (Wayland), a window
// that is not exposed counts as minimized. A report follows every change of the window's
// visibility, state, activation or exposure and its closing, even when the value is unchanged;
// leaving a window reports false once; destroying the item reports nothing.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>
#include <vector>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class MainWindowVisibilityObserver : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // True where minimized windows are only seen as unexposed; set from the platform.
  Q_PROPERTY(bool minimisationHidden READ minimisationHidden WRITE setMinimisationHidden NOTIFY
                 minimisationHiddenChanged)

 public:
  explicit MainWindowVisibilityObserver(QQuickItem* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MainWindowVisibilityObserver)
  ~MainWindowVisibilityObserver() override;

  [[nodiscard]] bool minimisationHidden() const { return minimisationHidden_; }
  void setMinimisationHidden(bool hidden);

  // Starts observing `window` (none: stops, reporting false if a window was observed).
  void attach(QWindow* window);
  // Stops observing without a report.
  void detach();

  [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  void visibilityReported(bool visible);
  void minimisationHiddenChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void report();
  [[nodiscard]] bool observedWindowIsVisible() const;

  bool minimisationHidden_;
  QPointer<QWindow> window_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace corvane

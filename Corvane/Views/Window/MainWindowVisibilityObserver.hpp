// An invisible item that reports whether the window it lives in is visible: shown and not
// minimized. Where the window system hides minimisation from applications (Wayland), a window
// that is not exposed counts as minimized. A report follows every change of the window's
// visibility, state, activation or exposure and its closing, even when the value is unchanged;
// leaving a window reports false once; destroying the item reports nothing. With
// `reportsWithoutWindow`, an item that is in no window one turn after its creation reports false.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>
#include <functional>
#include <vector>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class MainWindowVisibilityObserver : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // True where minimized windows are only seen as unexposed; set from the platform.
  Q_PROPERTY(bool minimisationHidden READ minimisationHidden WRITE setMinimisationHidden NOTIFY
                 minimisationHiddenChanged)
  Q_PROPERTY(bool reportsWithoutWindow READ reportsWithoutWindow WRITE setReportsWithoutWindow
                 NOTIFY reportsWithoutWindowChanged)

 public:
  explicit MainWindowVisibilityObserver(QQuickItem* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MainWindowVisibilityObserver)
  ~MainWindowVisibilityObserver() override;

  [[nodiscard]] bool minimisationHidden() const { return minimisationHidden_; }
  void setMinimisationHidden(bool hidden);
  [[nodiscard]] bool reportsWithoutWindow() const { return reportsWithoutWindow_; }
  void setReportsWithoutWindow(bool reports);
  // How a window's exposure is read; tests stand in for the window system.
  void setExposureProbe(std::function<bool(const QWindow&)> probe) { exposure_ = std::move(probe); }

  // Starts observing `window` (none: stops, reporting false if a window was observed).
  void attach(QWindow* window);
  // Stops observing without a report.
  void detach();

  [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  void visibilityReported(bool visible);
  void minimisationHiddenChanged();
  void reportsWithoutWindowChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void componentComplete() override;

 private:
  void report();
  [[nodiscard]] bool observedWindowIsVisible() const;

  bool minimisationHidden_;
  bool reportsWithoutWindow_ = false;
  std::function<bool(const QWindow&)> exposure_;
  QPointer<QWindow> window_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace corvane

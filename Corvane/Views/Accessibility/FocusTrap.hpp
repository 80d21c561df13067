// Keeps the keyboard's focus inside a modal overlay that is no popup (the first-run guide): while
// the focus lies in `scope`, Tab and Shift+Tab go round the scope's own controls and never reach
// the window's buttons or the page behind it. The items' own Tab handling would move the focus
// out before any handler of the scope heard the key, so the trap listens at the window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <QtQml/qqmlregistration.h>

#include "FocusPlacement.hpp"

namespace corvane {

class FocusTrap : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CVFocusTrap)
  Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)
  Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

 public:
  explicit FocusTrap(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(FocusTrap)
  ~FocusTrap() override;

  [[nodiscard]] QQuickItem* scope() const { return scope_; }
  void setScope(QQuickItem* scope);
  [[nodiscard]] bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

 Q_SIGNALS:
  void scopeChanged();
  void enabledChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow(QQuickWindow* window);

  QPointer<QQuickItem> scope_;
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection windowConnection_;
  bool enabled_ = true;
  FocusPlacement placement_;
};

}  // namespace corvane

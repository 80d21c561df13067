// An invisible item that the main window's QML places once: it applies WindowChrome to the
// window it lives in, once per window, with the standard user defaults. A window that is not
// shown yet gets its chrome at once, so it opens with its saved frame; a window already on
// screen gets it on a later turn of the event loop, after Qt has finished building it.
#pragma once

#include <QPointer>
#include <QQuickItem>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

class WindowChromeInstaller : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit WindowChromeInstaller(QQuickItem* parent = nullptr);
  // Uses `defaults`, which must outlive the item.
  WindowChromeInstaller(UserDefaults& defaults, QQuickItem* parent);
  Q_DISABLE_COPY_MOVE(WindowChromeInstaller)

 Q_SIGNALS:
  // The chrome was applied to the item's window.
  void chromeApplied();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void configure(QQuickWindow* window);

  UserDefaults& defaults_;
  QPointer<QQuickWindow> configuredWindow_;
};

}  // namespace corvane

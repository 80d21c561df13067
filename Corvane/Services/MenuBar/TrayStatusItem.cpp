/*
 * Shows the status item as a tray icon that the object owns. The constructor installs a tinted
 * drawing and shows the icon; setImage() later replaces it, tinted the same way. A plain click
 * runs onActivated, looked up at each click, so it may be set after construction.
 */
#include "Services/MenuBar/TrayStatusItem.hpp"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "Services/MenuBar/MenuBarIconRenderer.hpp"

namespace corvane {

bool TrayStatusItem::isAvailable() {
  // Qt's tray icon belongs to the widgets module, so a QGuiApplication alone does not suffice.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         QSystemTrayIcon::isSystemTrayAvailable();
}

std::unique_ptr<MenuBarStatusItem> TrayStatusItem::make(QColor tint) {
  if (!isAvailable()) {
    return nullptr;
  }
  return std::make_unique<TrayStatusItem>(tint);
}

TrayStatusItem::TrayStatusItem(QColor tint) : tint_(tint) {
  QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger && onActivated) {
                       onActivated();
                     }
                   });
  // show() needs a picture, so a drawing of empty input serves until setImage().
  icon_.setIcon(QIcon(QPixmap::fromImage(
      MenuBarIconRenderer::tinted(MenuBarIconRenderer::renderPack({}, {}), tint_))));
  icon_.show();
}

void TrayStatusItem::setImage(const QImage& image) {
  icon_.setIcon(QIcon(QPixmap::fromImage(MenuBarIconRenderer::tinted(image, tint_))));
}

void TrayStatusItem::setToolTip(const QString& text) {
  icon_.setToolTip(text);
}

std::optional<QRect> TrayStatusItem::geometry() const {
  const QRect rect = icon_.geometry();
  if (!rect.isValid() || rect.isEmpty()) {
    return std::nullopt;
  }
  return rect;
}

}  // namespace corvane

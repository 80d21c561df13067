// The menu bar item as a `QSystemTrayIcon`: Qt shows it through the desktop's
// StatusNotifierItem watcher or, failing that, the X system tray. Trays do not recolour a black
// drawing, so the item shows it tinted.
#pragma once

#include <QColor>
#include <QSystemTrayIcon>
#include <memory>

#include "Services/MenuBar/MenuBarStatusItem.hpp"

namespace corvane {

class TrayStatusItem final : public MenuBarStatusItem {
 public:
  // Whether an item can show: the application has widgets and the desktop a tray.
  [[nodiscard]] static bool isAvailable();
  // A shown item; null when none can show.
  [[nodiscard]] static std::unique_ptr<MenuBarStatusItem> make(QColor tint);

  explicit TrayStatusItem(QColor tint);

  void setImage(const QImage& image) override;
  void setToolTip(const QString& text) override;
  [[nodiscard]] std::optional<QRect> geometry() const override;

 private:
  QColor tint_;
  QSystemTrayIcon icon_;
};

}  // namespace corvane

// Icons of the desktop's icon theme for QML, as the image provider "themeicon"
// (image://themeicon/<percent-encoded icon name>), drawn at the requested size (32 pixels when
// none is asked for). An unknown name gives no image, and the caller shows its own symbol.
#pragma once

#include <QPixmap>
#include <QQuickImageProvider>

namespace corvane {

class ThemeIconProvider final : public QQuickImageProvider {
 public:
  static constexpr const char* providerId = "themeicon";

  ThemeIconProvider();

  QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace corvane

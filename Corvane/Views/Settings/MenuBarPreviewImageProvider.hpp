// Serves the settings page's menu bar icon preview as
// "image://menubarpreview/<identity>/<colour as hex digits, alpha first>": the status item's
// image for the chip values the preview identity stands for, tinted with the colour. An identity
// that cannot be read gives the icon without chips; a colour that cannot, black.
#pragma once

#include <QQuickImageProvider>

namespace corvane {

class MenuBarPreviewImageProvider final : public QQuickImageProvider {
 public:
  static constexpr const char* providerId = "menubarpreview";

  MenuBarPreviewImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace corvane

/*
 * Answers QML's image requests from the picture that `LocalIdentity` has found, fitted to the
 * requested size.
 */
#include "Foundation/Identity/AccountImageProvider.hpp"

namespace corvane {

AccountImageProvider::AccountImageProvider(LocalIdentity& identity)
    : QQuickImageProvider(QQuickImageProvider::Image), identity_(identity) {}

QImage AccountImageProvider::requestImage(const QString& id, QSize* size,
                                          const QSize& requestedSize) {
  QImage image;
  if (id == QStringLiteral("picture")) {
    if (const std::optional<QImage>& picture = identity_.accountImage()) {
      image = *picture;
    }
  }
  // An invalid requested size keeps the picture's own; otherwise 200x100 asked for at 50x50
  // becomes 50x25.
  if (!image.isNull() && requestedSize.isValid()) {
    image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  if (size != nullptr) {
    *size = image.size();
  }
  return image;
}

}  // namespace corvane

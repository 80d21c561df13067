/*
 * Parses the avatar request from the image id, lets a larger requested size raise the side, and
 * passes the rest to `TovikAvatar::image`.
 */
#include "Services/Pet/TovikAvatarImageProvider.hpp"

#include <algorithm>

namespace corvane {

TovikAvatarImageProvider::TovikAvatarImageProvider(TovikAvatar::ArtworkLookup artwork)
    : QQuickImageProvider(QQuickImageProvider::Image), artwork_(std::move(artwork)) {}

QImage TovikAvatarImageProvider::requestImage(const QString& id, QSize* size,
                                              const QSize& requestedSize) {
  const QStringList parts = id.split(QLatin1Char('/'));
  const PetSkin skin = fromRaw<PetSkin>(parts.value(0).toStdString()).value_or(PetSkin::knight);
  // A missing or non-numeric part reads as 0, which the avatar's minimum side replaces;
  // "knight/32" with a requested 64 by 48 gives side 64.
  double side = parts.value(1).toDouble();
  if (requestedSize.isValid()) {
    side = std::max(side,
                    static_cast<double>(std::max(requestedSize.width(), requestedSize.height())));
  }
  QImage image = TovikAvatar::image(side, skin, artwork_);
  if (size != nullptr) {
    *size = image.size();
  }
  return image;
}

}  // namespace corvane

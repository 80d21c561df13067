// Serves the assistant's avatar to QML as "image://tovikavatar/<skin>/<size>" (for example
// "image://tovikavatar/knight/32"); an unknown skin is the knight, a missing size the smallest.
#pragma once

#include <QQuickImageProvider>

#include "Services/Pet/TovikAvatar.hpp"

namespace corvane {

class TovikAvatarImageProvider final : public QQuickImageProvider {
 public:
  static constexpr const char* providerId = "tovikavatar";

  explicit TovikAvatarImageProvider(TovikAvatar::ArtworkLookup artwork);

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

 private:
  TovikAvatar::ArtworkLookup artwork_;
};

}  // namespace corvane

// Serves single frames of installed pet packs as "image://petpack/<folder>/<index>": <folder> is
// the name of the folder holding a listed pack's sprite sheet (percent-encoded), <index> the
// frame. Only packs the store lists are served, so the address never names a path. A frame that
// cannot be produced is an empty image.
#pragma once

#include <QQuickImageProvider>

namespace corvane {

class PetPackStore;
class PetPackFrameCache;

class PetPackFrameImageProvider final : public QQuickImageProvider {
 public:
  static constexpr const char* providerId = "petpack";

  // On the application's store and frame cache.
  PetPackFrameImageProvider();
  // Both must outlive the provider.
  PetPackFrameImageProvider(PetPackStore& store, PetPackFrameCache& frames);

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

 private:
  PetPackStore& store_;
  PetPackFrameCache& frames_;
};

}  // namespace corvane

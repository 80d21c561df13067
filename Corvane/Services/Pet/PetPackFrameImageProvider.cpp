// Pet pack frames for image elements. Image providers without asynchronous loading are asked on
// the main thread, where the store lives.
#include "Services/Pet/PetPackFrameImageProvider.hpp"

#include <QUrl>
#include <filesystem>

#include "Services/Pet/PetPackFrameCache.hpp"
#include "Services/Pet/PetPackStore.hpp"

namespace corvane {

PetPackFrameImageProvider::PetPackFrameImageProvider()
    : PetPackFrameImageProvider(PetPackStore::shared(), PetPackFrameCache::shared()) {}

PetPackFrameImageProvider::PetPackFrameImageProvider(PetPackStore& store, PetPackFrameCache& frames)
    : QQuickImageProvider(QQuickImageProvider::Image), store_(store), frames_(frames) {}

// The requested size is ignored: a frame comes back in its own size and scaling is left to the
// image element.
QImage PetPackFrameImageProvider::requestImage(const QString& id, QSize* size,
                                               const QSize& /*requestedSize*/) {
  QImage image;
  const auto slash = id.lastIndexOf(QLatin1Char('/'));
  bool numeric = false;
  // "cat/3" asks for frame 3 of folder "cat". Without a slash, or with anything but a number after
  // it, numeric stays false and no pack is searched.
  const qint64 index = slash < 0 ? 0 : id.mid(slash + 1).toLongLong(&numeric);
  // Decoding after the split keeps an encoded slash inside the folder part, where it can match no
  // single folder name.
  const std::string folder = QUrl::fromPercentEncoding(id.left(slash).toUtf8()).toStdString();
  if (numeric && !folder.empty()) {
    for (const PetPack& pack : store_.packs()) {
      const std::filesystem::path sheet(pack.spritesheetURL);
      // The match is on the folder name, not the manifest's id, and that name also keys the cached
      // frames.
      if (sheet.parent_path().filename() == folder) {
        image = frames_
                    .image(folder, sheet.parent_path().string(), pack.spritesheetURL, index,
                           pack.manifest)
                    .value_or(QImage());
        break;
      }
    }
  }
  if (size != nullptr) {
    *size = image.size();
  }
  return image;
}

}  // namespace corvane

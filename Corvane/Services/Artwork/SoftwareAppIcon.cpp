/*
 * Loads icon files on pool threads and hands them to Qt Quick. A request turns its id back into a
 * path and queues a response, which looks in the shared cache, reads the file on a miss, stores
 * the result and then signals that it has finished. The cache's mutex is held for lookups and
 * inserts but not while decoding, so a slow file doesn't hold up other icons.
 */
#include "Services/Artwork/SoftwareAppIcon.hpp"

#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QImageReader>
#include <QRunnable>
#include <QThreadPool>
#include <QUrl>
#include <mutex>

namespace corvane {
namespace {

// The decoded image of `reader` when its size is known and within the pixel cap.
QImage decodeCapped(QImageReader& reader) {
  const QSize size = reader.size();
  // The size comes from the image's header, before pixels are allocated. The product is taken in
  // 64 bits, since 65536 by 65536 would overflow an int.
  if (!size.isValid() || static_cast<std::int64_t>(size.width()) * size.height() >
                             SoftwareAppIconProvider::maximumPixels) {
    return {};
  }
  return reader.read();
}

std::uint32_t bigEndian(const QByteArray& bytes, qsizetype at) {
  std::uint32_t value = 0;
  for (qsizetype index = 0; index < 4; ++index) {
    // The cast stops a signed char from spreading its sign bit over the higher bytes. Bytes 00 00
    // 01 08 give 264.
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + index]);
  }
  return value;
}

// The largest PNG-coded entry of an icon set; every entry's length is checked against the file.
QImage readIcns(const QByteArray& bytes) {
  constexpr qsizetype header = 8;
  if (bytes.size() < header || !bytes.startsWith("icns")) {
    return {};
  }
  QImage best;
  qsizetype at = header;
  while (at + header <= bytes.size()) {
    const std::uint32_t length = bigEndian(bytes, at + 4);
    // An entry's length includes its own 8-byte header, so a smaller one would make the data
    // length negative, and 0 would keep the loop in place. One bad length rejects the whole file,
    // even after a good entry.
    if (length < header || length > static_cast<std::uint64_t>(bytes.size() - at)) {
      return {};
    }
    const QByteArray data = bytes.mid(at + header, static_cast<qsizetype>(length) - header);
    if (data.startsWith("\x89PNG")) {
      QBuffer buffer;
      buffer.setData(data);
      QImageReader reader(&buffer, "png");
      QImage image = decodeCapped(reader);
      if (!image.isNull() && static_cast<std::int64_t>(image.width()) * image.height() >
                                 static_cast<std::int64_t>(best.width()) * best.height()) {
        best = std::move(image);
      }
    }
    at += static_cast<qsizetype>(length);
  }
  return best;
}

struct Cache {
  std::mutex mutex;
  QCache<QString, QImage> images{SoftwareAppIconProvider::cacheSize};

  static Cache& shared() {
    static Cache cache;
    return cache;
  }
};

class Response final : public QQuickImageResponse, public QRunnable {
 public:
  // The Qt Quick engine deletes the response once it is done with it, so the pool must not delete
  // it after run.
  explicit Response(QString path) : path_(std::move(path)) { setAutoDelete(false); }

  void run() override {
    {
      Cache& cache = Cache::shared();
      std::lock_guard lock(cache.mutex);
      if (const QImage* cached = cache.images.object(path_)) {
        // The cache owns the cached image and may evict it once the lock is released, so it is
        // copied here.
        image_ = *cached;
      }
    }
    if (image_.isNull()) {
      image_ = SoftwareAppIconProvider::read(path_);
      // Failed reads are not cached, so a later request tries the file again.
      if (!image_.isNull()) {
        Cache& cache = Cache::shared();
        std::lock_guard lock(cache.mutex);
        cache.images.insert(path_, new QImage(image_));
      }
    }
    Q_EMIT finished();
  }

  [[nodiscard]] QQuickTextureFactory* textureFactory() const override {
    return QQuickTextureFactory::textureFactoryForImage(image_);
  }
  [[nodiscard]] QString errorString() const override {
    return image_.isNull() ? QStringLiteral("no icon") : QString();
  }

 private:
  QString path_;
  QImage image_;
};

}  // namespace

QImage SoftwareAppIconProvider::read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileBytes) {
    return {};
  }
  if (path.endsWith(QStringLiteral(".icns"), Qt::CaseInsensitive)) {
    return readIcns(file.read(maximumFileBytes));
  }
  file.close();
  QImageReader reader(path);
  return decodeCapped(reader);
}

QQuickImageResponse* SoftwareAppIconProvider::requestImageResponse(const QString& id,
                                                                   const QSize& /*requestedSize*/) {
  auto* response = new Response(QUrl::fromPercentEncoding(id.toUtf8()));
  QThreadPool::globalInstance()->start(response);
  return response;
}

}  // namespace corvane

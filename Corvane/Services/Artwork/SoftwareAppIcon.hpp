// The icons of the software page's application rows, as the asynchronous image provider
// "softwareicon" (image://softwareicon/<icon file path>): each file is read off the GUI thread,
// under caps on the file's size and the image's pixel count, and kept in a process-wide cache of
// 256 icons. An ".icns" file gives its largest PNG-coded entry; other formats are read by Qt's
// readers. A missing or unreadable file gives no image, and the row shows its symbol.
#pragma once

#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <cstdint>

namespace corvane {

class SoftwareAppIconProvider final : public QQuickAsyncImageProvider {
 public:
  static constexpr const char* providerId = "softwareicon";
  // Files larger than this are not read.
  static constexpr std::int64_t maximumFileBytes = 8 * 1024 * 1024;
  // Images with more pixels than this are not decoded.
  static constexpr std::int64_t maximumPixels = 1024 * 1024;
  static constexpr int cacheSize = 256;

  QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

  // The icon of the file at `path`, read afresh; a null image when there is none.
  [[nodiscard]] static QImage read(const QString& path);
};

}  // namespace corvane

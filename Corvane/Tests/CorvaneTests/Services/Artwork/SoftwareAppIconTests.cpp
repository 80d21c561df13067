// The application icons of the software page: an icon set gives its largest PNG entry; a lying
// entry length, an image above the pixel cap, a file above the size cap, a missing file and a
// file that is no image give nothing (the row then shows its symbol).
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <string>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/Artwork/SoftwareAppIcon.hpp"

namespace corvane {
namespace {

// Builds PNG images and icon files in memory, puts them in a temporary folder and checks what the
// reader returns for each path. The helpers nest: an image is wrapped as an entry with a type and
// a length, and the joined entries are wrapped in the outer header. The fixture then writes the
// bytes to disk, because the reader takes a path and not a buffer.
QByteArray png(int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Fills the bytes from last to first, so the lowest eight bits land at the end: 4104 becomes 00 00
// 10 08.
QByteArray bigEndian(std::uint32_t value) {
  QByteArray bytes(4, '\0');
  for (int index = 3; index >= 0; --index) {
    bytes[index] = static_cast<char>(value & 0xff);
    value >>= 8;
  }
  return bytes;
}

// The stated length counts the 8 header bytes too, so 4 bytes of data give 12. The delta changes
// only this number, never the data, which is how an entry lies about its size.
QByteArray entry(const char* type, const QByteArray& data, std::int64_t lengthDelta = 0) {
  return QByteArray(type, 4) +
         bigEndian(static_cast<std::uint32_t>(data.size() + 8 + lengthDelta)) + data;
}

QByteArray icns(const QByteArray& entries) {
  return QByteArray("icns", 4) + bigEndian(static_cast<std::uint32_t>(entries.size() + 8)) +
         entries;
}

class SoftwareAppIconTest : public ::testing::Test {
 protected:
  // The file closes when this returns, which flushes the bytes before the reader opens the path.
  QString write(const std::string& name, const QByteArray& bytes) {
    const QString path = QString::fromStdString(folder / name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  testing::TemporaryDirectory folder;
};

TEST_F(SoftwareAppIconTest, IconSetGivesItsLargestPngEntry) {
  // The largest image sits in the middle, so taking the first or the last entry would fail. The
  // "TOC " entry holds no PNG and must be passed over.
  const QString path = write("App.icns", icns(entry("ic07", png(32)) + entry("TOC ", "xxxx") +
                                              entry("ic09", png(128)) + entry("ic08", png(64))));
  const QImage image = SoftwareAppIconProvider::read(path);
  EXPECT_EQ(image.size(), QSize(128, 128));
}

TEST_F(SoftwareAppIconTest, UnreadableFilesGiveNothing) {
  struct Case {
    const char* what;
    std::string name;
    QByteArray bytes;
  };
  const QByteArray good = entry("ic07", png(32));
  // The first case puts a valid entry before the lying one, and the file as a whole must still
  // give nothing.
  for (const Case& each : {
           Case{"entry longer than the file", "long.icns",
                icns(good + entry("ic09", png(64), 4096))},
           Case{"entry shorter than its header", "short.icns",
                icns(QByteArray("ic07", 4) + bigEndian(4) + png(32))},
           Case{"not an icon set", "plain.icns", QByteArray("not an icon set at all")},
           Case{"entry above the pixel cap", "huge.icns", icns(entry("ic10", png(1100)))},
           Case{"image above the pixel cap", "huge.png", png(1100)},
           Case{"file above the size cap", "big.png",
                png(8) + QByteArray(SoftwareAppIconProvider::maximumFileBytes, '\0')},
           Case{"no image", "text.png", QByteArray("hello")},
       }) {
    SCOPED_TRACE(each.what);
    EXPECT_TRUE(SoftwareAppIconProvider::read(write(each.name, each.bytes)).isNull());
  }
  EXPECT_TRUE(
      SoftwareAppIconProvider::read(QString::fromStdString(folder / "missing.icns")).isNull());
  // Shows that a plain PNG within the caps is read.
  EXPECT_EQ(SoftwareAppIconProvider::read(write("ok.png", png(48))).size(), QSize(48, 48));
}

}  // namespace
}  // namespace corvane

// The in-app preview of a file offered for cleanup. It never hands the file to another program:
// the file is opened without following a final link and without blocking (a FIFO or device
// cannot hold it up), only a regular file is read, and at most `maximumBytes` of it. Images and
// text are shown by the application itself; any other kind shows its name, size and kind.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

namespace corvane {

struct CleanupFilePreview {
  enum class Status { shown, notRegular, unreadable };
  enum class Kind { image, text, folder, other };

  static constexpr std::int64_t maximumBytes = 4 * 1024 * 1024;

  Status status = Status::unreadable;
  Kind kind = Kind::other;
  QString name;
  std::int64_t size = 0;
  // The text's beginning (kind text) or the decoded picture (kind image).
  QString text;
  QImage image;
  // More of the file exists than was read.
  bool truncated = false;

  [[nodiscard]] static CleanupFilePreview read(const QString& path,
                                               std::int64_t limit = maximumBytes);
};

}  // namespace corvane

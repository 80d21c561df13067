// Reading a file for the in-app preview, by descriptor and within a size limit.
#include "Views/Cleanup/CleanupFilePreview.hpp"

#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane {

namespace {

// Up to `limit` bytes from the current position; an error ends the read with what it has.
QByteArray readUpTo(int descriptor, std::int64_t limit) {
  QByteArray data;
  data.resize(static_cast<qsizetype>(limit));
  std::int64_t filled = 0;
  while (filled < limit) {
    const ssize_t count =
        ::read(descriptor, data.data() + filled, static_cast<std::size_t>(limit - filled));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    filled += count;
  }
  data.truncate(static_cast<qsizetype>(filled));
  return data;
}

// Text: no NUL byte and valid UTF-8 (a character cut by the limit at the very end is allowed).
bool looksLikeText(const QByteArray& data, bool truncated) {
  if (data.contains('\0')) {
    return false;
  }
  QByteArray checked = data;
  if (truncated) {
    // Drop an incomplete trailing sequence of at most three bytes.
    qsizetype end = checked.size();
    for (qsizetype back = 1; back <= 3 && end - back >= 0; ++back) {
      const auto byte = static_cast<unsigned char>(checked.at(end - back));
      if ((byte & 0xC0) != 0x80) {
        if (byte >= 0xC0) {
          checked.truncate(end - back);
        }
        break;
      }
    }
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  [[maybe_unused]] const QString decoded = decoder.decode(checked);
  return !decoder.hasError();
}

}  // namespace

CleanupFilePreview CleanupFilePreview::read(const QString& path, std::int64_t limit) {
  CleanupFilePreview preview;
  preview.name = QFileInfo(path).fileName();
  const QByteArray encoded = path.toLocal8Bit();
  const UniqueFd file(::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    struct stat status {};
    if (::lstat(encoded.constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
      preview.status = Status::notRegular;
      preview.kind = S_ISDIR(status.st_mode) ? Kind::folder : Kind::other;
    }
    return preview;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return preview;
  }
  if (!S_ISREG(status.st_mode)) {
    preview.status = Status::notRegular;
    preview.kind = S_ISDIR(status.st_mode) ? Kind::folder : Kind::other;
    return preview;
  }
  preview.size = status.st_size;
  const QByteArray data = readUpTo(file.get(), std::max<std::int64_t>(limit, 0));
  preview.status = Status::shown;
  preview.truncated = static_cast<std::int64_t>(data.size()) < preview.size;
  if (!preview.truncated && preview.image.loadFromData(data)) {
    preview.kind = Kind::image;
  } else if (looksLikeText(data, preview.truncated)) {
    preview.kind = Kind::text;
    preview.text = QString::fromUtf8(data);
  }
  return preview;
}

}  // namespace corvane

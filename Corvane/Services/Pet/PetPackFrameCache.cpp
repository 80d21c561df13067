/*
 * Looks a frame up in the memory map, then among the pack's frame files, then cuts it from the
 * sheet, and keeps what it found for the next request. The manifest's grid decides the cut; a grid
 * that does not divide the sheet gives way to one guessed from the pixel size. One mutex guards
 * both maps but is held only while they are touched, not while files are read, decoded or written.
 * Two threads may therefore produce the same frame at once, and the later one replaces an equal
 * entry.
 */
#include "Services/Pet/PetPackFrameCache.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QRect>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane {
namespace {

// An allowed 64-megapixel sheet needs 256 MB as RGBA; Qt refuses more than 128 MB by default.
constexpr int sheetAllocationLimitMegabytes = 300;

// A grid and the pixel size of one cell. One column and one row mean that there is no grid, which
// image() treats as a case of its own.
struct Cut {
  std::int64_t columns = 1;
  std::int64_t rows = 1;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

std::string frameName(std::int64_t index) {
  std::string digits = std::to_string(index < 0 ? -index : index);
  if (digits.size() < 3) {
    digits.insert(0, 3 - digits.size(), '0');
  }
  return "f_" + std::string(index < 0 ? "-" : "") + digits + ".png";
}

// A product that overflows counts as out of range; 200 cells pass, 201 do not.
bool inCellRange(std::int64_t columns, std::int64_t rows) {
  std::int64_t product = 0;
  return !__builtin_mul_overflow(columns, rows, &product) && product >= 1 && product <= 200;
}

Cut wholeSheet(std::int64_t w, std::int64_t h) {
  return {1, 1, w, h};
}

// Takes the first fit, trying many columns before few and, for each, many rows before few. A sheet
// of 768 by 512 fails at 10 columns, then fits 8 columns and 8 rows with cells of 96 by 64.
Cut inferredCut(std::int64_t w, std::int64_t h) {
  for (const std::int64_t c : {10, 8, 6, 5, 4, 3, 2}) {
    if (w % c != 0) {
      continue;
    }
    for (const std::int64_t r : {11, 8, 6, 5, 4, 3, 2}) {
      if (h % r == 0 && w / c >= 64 && w / c <= 512 && h / r >= 64 && h / r <= 512) {
        return {c, r, w / c, h / r};
      }
    }
  }
  return wholeSheet(w, h);
}

Cut cutFor(const PetPackManifest& manifest, std::int64_t w, std::int64_t h) {
  // Absent, zero and negative column counts all become one column, so the divisions below never
  // divide by zero.
  const std::int64_t c = manifest.columns.value_or(1) < 2 ? 1 : *manifest.columns;
  if (manifest.rows.value_or(0) < 1) {
    // With a single row the column count is the cell count, so this is the same limit of 200
    // cells.
    if (c >= 201) {
      return wholeSheet(w, h);
    }
    // Without any grid in the manifest c is 1, which divides every width, so the whole sheet is
    // one cell and nothing is guessed.
    return w % c == 0 ? Cut{c, 1, w / c, h} : inferredCut(w, h);
  }
  const std::int64_t r = *manifest.rows;
  if (!inCellRange(c, r)) {
    return wholeSheet(w, h);
  }
  return w % c == 0 && h % r == 0 ? Cut{c, r, w / c, h / r} : inferredCut(w, h);
}

// Looks at the entry itself, so a link named like the folder is turned down even when it leads to
// a folder.
bool isRealFolder(int parent, const char* name) {
  struct stat status {};
  return ::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

// Writes the frame into "frames" of an existing pack folder: only that one folder is created, so
// a load that outlives its pack never brings the pack folder back. Failures are silent.
void writeFrameFile(const QImage& frame, const std::string& packDir, std::int64_t index) {
  // Later steps go through this descriptor, so they stay in the same folder even if the path is
  // renamed or replaced meanwhile.
  const UniqueFd pack(::open(packDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!pack) {
    return;
  }
  // An existing entry is the normal case after the first frame; what kind of entry it is gets
  // checked next.
  if (::mkdirat(pack.get(), "frames", 0700) != 0 && errno != EEXIST) {
    return;
  }
  if (!isRealFolder(pack.get(), "frames")) {
    return;
  }
  const UniqueFd frames(
      ::openat(pack.get(), "frames", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!frames) {
    return;
  }
  // Encoding in memory first means that a failed encode leaves no file behind.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !frame.save(&buffer, "PNG")) {
    return;
  }
  const std::string name = frameName(index);
  // The random part keeps simultaneous writers of one frame apart, and the rename below means that
  // a reader finds either no frame file or a complete one.
  const std::string temporary = "." + name + "." + UUID().uuidString();
  {
    const UniqueFd file(::openat(frames.get(), temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) {
      return;
    }
    if (!FileSystem::writeAll(
            file.get(),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
      ::unlinkat(frames.get(), temporary.c_str(), 0);
      return;
    }
  }
  if (::renameat(frames.get(), temporary.c_str(), frames.get(), name.c_str()) != 0) {
    ::unlinkat(frames.get(), temporary.c_str(), 0);
  }
}

// Compares text and demands a separator after the folder: "/p/cat/s.png" lies in "/p/cat", while
// "/p/cats/s.png" and "/p/cat" itself do not.
bool lies(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.starts_with(folder) &&
         (folder.ends_with('/') || path[folder.size()] == '/');
}

}  // namespace

PetPackFrameCache& PetPackFrameCache::shared() {
  static PetPackFrameCache cache;
  return cache;
}

std::optional<QImage> PetPackFrameCache::image(const std::string& packId,
                                               const std::string& packDir,
                                               const std::string& sheetPath, std::int64_t index,
                                               const PetPackManifest& manifest) {
  // The index goes in as requested, before any clamping, so an index past the last cell gets its
  // own entry and file.
  const std::string key = packId + "#" + std::to_string(index);
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = memory_.find(key); found != memory_.end()) {
      return found->second;
    }
  }
  // A readable frame file is used as it is, without consulting the sheet or the manifest's grid.
  const QImage file(QString::fromStdString(packDir + "/frames/" + frameName(index)), "PNG");
  if (!file.isNull()) {
    store(key, file);
    return file;
  }
  const auto decoded = sheet(sheetPath);
  if (!decoded) {
    return std::nullopt;
  }
  const std::int64_t w = decoded->width();
  const std::int64_t h = decoded->height();
  if (w < 1 || h < 1) {
    return std::nullopt;
  }
  const Cut cut = cutFor(manifest, w, h);
  QImage frame;
  if (cut.columns == 1 && cut.rows == 1) {
    // A sheet without a grid shows its centred square whatever the index: 300 by 200 gives the 200
    // pixel square starting at x 50. This frame stays in memory only and is not written to the
    // pack.
    const std::int64_t side = std::min(w, h);
    frame = decoded->copy(QRect(static_cast<int>((w - side) / 2), static_cast<int>((h - side) / 2),
                                static_cast<int>(side), static_cast<int>(side)));
  } else {
    // Cells count row by row from the top left. With 8 columns and 9 rows, index 10 is column 2 of
    // row 1, 80 becomes the last cell, 71, and a negative index becomes 0.
    const std::int64_t cell = std::clamp<std::int64_t>(index, 0, cut.columns * cut.rows - 1);
    frame = decoded->copy(QRect(static_cast<int>((cell % cut.columns) * cut.width),
                                static_cast<int>((cell / cut.columns) * cut.height),
                                static_cast<int>(cut.width), static_cast<int>(cut.height)));
    if (!frame.isNull()) {
      writeFrameFile(frame, packDir, index);
    }
  }
  if (frame.isNull()) {
    return std::nullopt;
  }
  store(key, frame);
  return frame;
}

void PetPackFrameCache::forget(const std::string& packId, const std::string& packDir) {
  // The "#" belongs to the prefix, so forgetting "cat" leaves the frames of "cat2" alone.
  const std::string prefix = packId + "#";
  // Sheets are keyed by the path as the caller spelled it, so both spellings of the folder are
  // compared. Resolving touches the disk and is done before locking.
  const std::string resolved = FileSystem::resolvingSymlinks(packDir);
  const std::lock_guard lock(mutex_);
  std::erase_if(memory_, [&](const auto& entry) { return entry.first.starts_with(prefix); });
  std::erase_if(sheets_, [&](const auto& entry) {
    return lies(entry.first, packDir) || lies(entry.first, resolved);
  });
}

std::size_t PetPackFrameCache::memoryCount() const {
  const std::lock_guard lock(mutex_);
  return memory_.size();
}

void PetPackFrameCache::store(const std::string& key, const QImage& frame) {
  const std::lock_guard lock(mutex_);
  // Tested before inserting, so the map can hold 501 frames before the next store empties it.
  if (memory_.size() > memoryLimit) {
    memory_.clear();
  }
  memory_.insert_or_assign(key, frame);
}

// Failures are not remembered, so a sheet that becomes readable later is decoded on the next
// request. The returned image shares its pixels with the map entry until one of them is changed.
std::optional<QImage> PetPackFrameCache::sheet(const std::string& path) {
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = sheets_.find(path); found != sheets_.end()) {
      return found->second;
    }
  }
  QImageReader reader(QString::fromStdString(path));
  reader.setAllocationLimit(sheetAllocationLimitMegabytes);
  const QImage decoded = reader.read();
  if (decoded.isNull()) {
    return std::nullopt;
  }
  const std::lock_guard lock(mutex_);
  sheets_.insert_or_assign(path, decoded);
  return decoded;
}

}  // namespace corvane

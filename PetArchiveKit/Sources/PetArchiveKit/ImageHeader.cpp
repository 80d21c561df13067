/*
 * Finds an image's pixel size by matching the first bytes of a regular file to a format and
 * reading the few fields where that format keeps it. read opens the file, wraps the descriptor and
 * the file's size in a Source and hands that to the matching parser. The parsers fetch integers
 * through Source's bounds-checked reads, and a failed read travels back as an empty optional, so a
 * truncated header gives no size rather than half of one. Source only borrows the descriptor,
 * which read keeps open until the parser returns.
 */
#include "PetArchiveKit/ImageHeader.hpp"

#include <array>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane::ImageHeader {
namespace {

// Positioned reads from one open file; a read past the end yields nothing.
class Source {
 public:
  Source(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}

  [[nodiscard]] std::uint64_t size() const { return size_; }

  bool bytes(std::uint64_t offset, void* into, std::size_t count) const {
    // Offsets come from the file and may be huge, so count is compared with the bytes left rather
    // than added to offset, where the sum could wrap. The first test keeps the subtraction from
    // going below zero.
    if (offset > size_ || count > size_ - offset) {
      return false;
    }
    auto* target = static_cast<char*>(into);
    // pread may return fewer bytes than asked, so the loop goes on until all have arrived. A
    // return of 0 here means the file became shorter after its size was taken, and counts as a
    // failure.
    while (count > 0) {
      const ssize_t got = ::pread(descriptor_, target, count, static_cast<off_t>(offset));
      if (got <= 0) {
        return false;
      }
      target += got;
      offset += static_cast<std::uint64_t>(got);
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }

  // Reads an unsigned big-endian number; width may be at most 8, the size of the buffer. The bytes
  // 01 02 give 0x0102, which is 258.
  std::optional<std::uint64_t> big(std::uint64_t offset, int width) const {
    std::array<unsigned char, 8> buffer{};
    if (!bytes(offset, buffer.data(), static_cast<std::size_t>(width))) {
      return std::nullopt;
    }
    std::uint64_t value = 0;
    for (int index = 0; index < width; ++index) {
      value = (value << 8) | buffer[static_cast<std::size_t>(index)];
    }
    return value;
  }

  std::optional<std::uint64_t> little(std::uint64_t offset, int width) const {
    std::array<unsigned char, 8> buffer{};
    if (!bytes(offset, buffer.data(), static_cast<std::size_t>(width))) {
      return std::nullopt;
    }
    std::uint64_t value = 0;
    // Starts from the last byte so that it ends up in the highest place: 01 02 gives 0x0201, which
    // is 513.
    for (int index = width - 1; index >= 0; --index) {
      value = (value << 8) | buffer[static_cast<std::size_t>(index)];
    }
    return value;
  }

  bool startsWith(std::uint64_t offset, std::string_view magic) const {
    std::array<char, 16> buffer{};
    // The length test comes first because a magic longer than the 16-byte buffer would be read
    // past its end.
    return magic.size() <= buffer.size() && bytes(offset, buffer.data(), magic.size()) &&
           std::memcmp(buffer.data(), magic.data(), magic.size()) == 0;
  }

 private:
  int descriptor_;
  std::uint64_t size_;
};

std::optional<ImageSize> sized(std::optional<std::uint64_t> width,
                               std::optional<std::uint64_t> height) {
  if (!width || !height) {
    return std::nullopt;
  }
  return ImageSize{*width, *height};
}

std::optional<ImageSize> png(const Source& file) {
  // The 8-byte signature and the 4-byte chunk length come before the chunk type, which puts the
  // type at 12 and the big-endian width and height at 16 and 20.
  if (!file.startsWith(12, "IHDR")) {
    return std::nullopt;
  }
  return sized(file.big(16, 4), file.big(20, 4));
}

std::optional<ImageSize> gif(const Source& file) {
  return sized(file.little(6, 2), file.little(8, 2));
}

std::optional<ImageSize> bmp(const Source& file) {
  const auto headerSize = file.little(14, 4);
  if (!headerSize) {
    return std::nullopt;
  }
  // A 12-byte info header is the old layout with 16-bit sizes; the longer ones hold 32-bit sizes,
  // which moves the height from 20 to 22.
  if (*headerSize == 12) {
    return sized(file.little(18, 2), file.little(20, 2));
  }
  const auto width = file.little(18, 4);
  const auto height = file.little(22, 4);
  if (!width || !height) {
    return std::nullopt;
  }
  // Both are signed; a negative height means rows stored top-down.
  const auto magnitude = [](std::uint64_t raw) {
    const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
    // Widened to 64 bits before negating, as the lowest 32-bit value has no positive counterpart.
    // A raw 0xFFFFFF9C is -100 and gives 100.
    return static_cast<std::uint64_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
  };
  return ImageSize{magnitude(*width), magnitude(*height)};
}

std::optional<ImageSize> webp(const Source& file) {
  if (file.startsWith(12, "VP8X")) {
    const auto width = file.little(24, 3);
    const auto height = file.little(27, 3);
    // The extended header stores each side less one in 24 bits, so a stored 99 means 100 pixels.
    return sized(width ? std::optional(*width + 1) : std::nullopt,
                 height ? std::optional(*height + 1) : std::nullopt);
  }
  if (file.startsWith(12, "VP8L")) {
    const auto bits = file.little(21, 4);
    if (!bits) {
      return std::nullopt;
    }
    // The lossless header packs both sides, each less one, into 14-bit fields: width in the low
    // bits, height in the next 14.
    return ImageSize{(*bits & 0x3FFFU) + 1, ((*bits >> 14) & 0x3FFFU) + 1};
  }
  if (file.startsWith(12, "VP8 ")) {
    const auto width = file.little(26, 2);
    const auto height = file.little(28, 2);
    // The top two bits of each 16-bit field are a scaling hint and not part of the size.
    return sized(width ? std::optional(*width & 0x3FFFU) : std::nullopt,
                 height ? std::optional(*height & 0x3FFFU) : std::nullopt);
  }
  return std::nullopt;
}

std::optional<ImageSize> tiff(const Source& file, bool bigEndian) {
  const auto read = [&](std::uint64_t offset, int width) {
    return bigEndian ? file.big(offset, width) : file.little(offset, width);
  };
  const auto directory = read(4, 4);
  if (!directory) {
    return std::nullopt;
  }
  const auto entries = read(*directory, 2);
  if (!entries) {
    return std::nullopt;
  }
  std::optional<std::uint64_t> width;
  std::optional<std::uint64_t> height;
  for (std::uint64_t index = 0; index < *entries; ++index) {
    // A directory is a 2-byte entry count followed by 12-byte entries, with the tag at 0, the type
    // at 2 and the value at 8. For a directory at 8, entry 1 starts at 8 + 2 + 12 = 22.
    const std::uint64_t entry = *directory + 2 + index * 12;
    const auto tag = read(entry, 2);
    const auto type = read(entry + 2, 2);
    if (!tag || !type) {
      return std::nullopt;
    }
    // Tag 256 is the image width and 257 its height.
    if (*tag != 256 && *tag != 257) {
      continue;
    }
    // SHORT (3) sits in the first two bytes of the value field, LONG (4) fills it.
    const auto value = *type == 3   ? read(entry + 8, 2)
                       : *type == 4 ? read(entry + 8, 4)
                                    : std::nullopt;
    (*tag == 256 ? width : height) = value;
  }
  return sized(width, height);
}

bool isStartOfFrame(unsigned marker) {
  // C4, C8 and CC lie inside the range but are no frame headers: they mark Huffman tables, a
  // reserved extension and arithmetic coding conditions.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageSize> jpeg(const Source& file) {
  // Skips the two-byte start marker that read has already matched.
  std::uint64_t offset = 2;
  while (offset < file.size()) {
    auto prefix = file.big(offset, 1);
    if (!prefix || *prefix != 0xFF) {
      return std::nullopt;
    }
    std::optional<std::uint64_t> marker;
    do {  // fill bytes
      ++offset;
      marker = file.big(offset, 1);
    } while (marker && *marker == 0xFF);
    if (!marker) {
      return std::nullopt;
    }
    ++offset;
    if (*marker == 0x01 || (*marker >= 0xD0 && *marker <= 0xD7)) {
      continue;  // stand-alone markers carry no length
    }
    if (*marker == 0xD9 || *marker == 0xDA) {
      return std::nullopt;  // image data or its end before any frame header
    }
    const auto length = file.big(offset, 2);
    if (!length || *length < 2) {
      return std::nullopt;
    }
    if (isStartOfFrame(static_cast<unsigned>(*marker))) {
      // offset still points at the segment length, so its 2 bytes and the 1-byte sample precision
      // come before the height, and the width follows the height.
      const auto height = file.big(offset + 3, 2);
      const auto width = file.big(offset + 5, 2);
      return sized(width, height);
    }
    // The length counts its own two bytes, so adding it lands on the next marker. That is also why
    // a length below 2 is refused above.
    offset += *length;
  }
  return std::nullopt;
}

struct Box {
  std::uint64_t contentStart = 0;
  std::uint64_t end = 0;
  std::array<char, 4> type{};
};

std::optional<Box> boxAt(const Source& file, std::uint64_t offset, std::uint64_t limit) {
  const auto size32 = file.big(offset, 4);
  Box box;
  if (!size32 || !file.bytes(offset + 4, box.type.data(), 4)) {
    return std::nullopt;
  }
  std::uint64_t size = *size32;
  box.contentStart = offset + 8;
  // A 32-bit size of 1 says that the real size follows in 64 bits, making the header 16 bytes
  // long; 0 says that the box runs to the end of its parent.
  if (size == 1) {
    const auto large = file.big(offset + 8, 8);
    if (!large) {
      return std::nullopt;
    }
    size = *large;
    box.contentStart = offset + 16;
  } else if (size == 0) {
    size = limit - offset;
  }
  // A box must at least cover its own header and must end within its parent. The first half also
  // guarantees that findBox moves forward with every box, since a size of 0 from the 64-bit field
  // would otherwise loop forever.
  if (size < box.contentStart - offset || size > limit - offset) {
    return std::nullopt;
  }
  box.end = offset + size;
  return box;
}

// The first box of `type` among the boxes between `start` and `end`.
std::optional<Box> findBox(const Source& file, std::uint64_t start, std::uint64_t end,
                           std::string_view type) {
  for (std::uint64_t offset = start; offset + 8 <= end;) {
    const auto box = boxAt(file, offset, end);
    if (!box) {
      return std::nullopt;
    }
    if (std::string_view(box->type.data(), 4) == type) {
      return box;
    }
    offset = box->end;
  }
  return std::nullopt;
}

std::optional<ImageSize> heic(const Source& file) {
  const auto meta = findBox(file, 0, file.size(), "meta");
  if (!meta) {
    return std::nullopt;
  }
  // "meta" and "ispe" are full boxes: a version and flags word precedes their content.
  const auto properties = findBox(file, meta->contentStart + 4, meta->end, "iprp");
  const auto container =
      properties ? findBox(file, properties->contentStart, properties->end, "ipco") : std::nullopt;
  const auto extent =
      container ? findBox(file, container->contentStart, container->end, "ispe") : std::nullopt;
  if (!extent) {
    return std::nullopt;
  }
  return sized(file.big(extent->contentStart + 4, 4), file.big(extent->contentStart + 8, 4));
}

}  // namespace

std::optional<ImageSize> read(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the regular
  // file test then turns away.
  const UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status {};
  if (!descriptor || ::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  const Source file(descriptor.get(), static_cast<std::uint64_t>(status.st_size));
  if (file.startsWith(0, "\x89PNG\r\n\x1A\n")) {
    return png(file);
  }
  if (file.startsWith(0, "\xFF\xD8")) {
    return jpeg(file);
  }
  if (file.startsWith(0, "GIF87a") || file.startsWith(0, "GIF89a")) {
    return gif(file);
  }
  if (file.startsWith(0, "BM")) {
    return bmp(file);
  }
  if (file.startsWith(0, "RIFF") && file.startsWith(8, "WEBP")) {
    return webp(file);
  }
  // The length is given explicitly because the magic holds a zero byte, at which a plain literal
  // would be cut to three characters.
  if (file.startsWith(0, std::string_view("II*\0", 4))) {
    return tiff(file, false);
  }
  if (file.startsWith(0, std::string_view("MM\0*", 4))) {
    return tiff(file, true);
  }
  if (file.startsWith(4, "ftyp")) {
    return heic(file);
  }
  return std::nullopt;
}

}  // namespace corvane::ImageHeader

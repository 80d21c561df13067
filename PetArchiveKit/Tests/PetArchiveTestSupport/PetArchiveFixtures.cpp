/*
 * Makes the archives and images that the tests feed to the extractor. ZipFixture only queues items
 * in its chained calls; write() hands them to libzip. The patch functions load a finished file
 * whole, change bytes without moving others and write it back, so they must run after write(),
 * which starts the archive anew.
 */
#include "PetArchiveTestSupport/PetArchiveFixtures.hpp"

#include <fstream>
#include <iterator>
#include <zip.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PetArchiveKit/Crc32.hpp>

namespace corvane::testing {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The caller must make sure that four bytes from `offset` on exist; nothing here grows the string.
void putLittle32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int index = 0; index < 4; ++index) {
    bytes[offset + static_cast<std::size_t>(index)] =
        static_cast<char>((value >> (8 * index)) & 0xFF);
  }
}

// Without the casts, a byte of 0x80 or more would be sign-extended where char is signed and spoil
// the upper half.
std::uint16_t little16(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

}  // namespace

ZipFixture& ZipFixture::file(std::string name, std::string content, bool stored,
                             std::optional<mode_t> mode) {
  items_.push_back({std::move(name), std::move(content), stored, false, mode});
  return *this;
}

ZipFixture& ZipFixture::folder(std::string name) {
  items_.push_back({std::move(name), {}, false, true, std::nullopt});
  return *this;
}

// A ZIP archive keeps a symbolic link as an entry whose data is the target path; the S_IFLNK type
// in the mode is what marks it as a link.
ZipFixture& ZipFixture::link(std::string name, std::string destination) {
  items_.push_back({std::move(name), std::move(destination), true, false, S_IFLNK | 0777});
  return *this;
}

std::string ZipFixture::write() {
  int error = 0;
  zip_t* archive = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr) << "zip_open " << error;
  if (archive == nullptr) {
    return path_;
  }
  for (const Item& item : items_) {
    zip_int64_t index = -1;
    if (item.isFolder) {
      index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // libzip doesn't copy this buffer and reads it only in zip_close, so the item's content must
      // stay alive and unchanged until then.
      zip_source_t* source =
          zip_source_buffer(archive, item.content.data(), item.content.size(), 0);
      index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        // zip_file_add takes over the source only when it succeeds; after a failure it still
        // belongs to the caller.
        zip_source_free(source);
      }
    }
    EXPECT_GE(index, 0) << item.name << ": " << zip_strerror(archive);
    if (index < 0) {
      continue;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (item.stored) {
      zip_set_file_compression(archive, at, ZIP_CM_STORE, 0);
    }
    if (item.mode) {
      // The Unix mode sits in the upper 16 bits of the external attributes.
      zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(*item.mode) << 16);
    }
  }
  EXPECT_EQ(zip_close(archive), 0) << zip_strerror(archive);
  return path_;
}

void patchFile(const std::string& path, std::string_view from, std::string_view to) {
  // Equal lengths keep the sizes and offsets recorded in the archive valid.
  ASSERT_EQ(from.size(), to.size());
  std::string bytes = readAll(path);
  const std::size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << "nothing to patch in " << path;
  bytes.replace(at, from.size(), to);
  writeAll(path, bytes);
}

void patchUncompressedSize(const std::string& path, std::string_view name, std::uint32_t size) {
  std::string bytes = readAll(path);
  int patched = 0;
  // A central header has 46 bytes before its name. The bound keeps the fixed fields inside the
  // buffer and the start of the name compare no later than its end, past which compare would
  // throw.
  for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
    // Local headers have the size at 22, name length at 26 and name at 30; central ones at 24, 28
    // and 46. Checking the length keeps "a" from matching "a.txt".
    if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, name.size(), name) == 0 &&
        little16(bytes, at + 26) == name.size()) {
      putLittle32(bytes, at + 22, size);
      ++patched;
    } else if (bytes.compare(at, 4, "PK\x01\x02") == 0 &&
               bytes.compare(at + 46, name.size(), name) == 0 &&
               little16(bytes, at + 28) == name.size()) {
      putLittle32(bytes, at + 24, size);
      ++patched;
    }
  }
  // One local and one central header, so the name must belong to exactly one entry.
  ASSERT_EQ(patched, 2) << name;
  writeAll(path, bytes);
}

std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  std::string chunk = "IHDR";
  for (const std::uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      chunk.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
  }
  chunk += std::string("\x08\x06\x00\x00\x00", 5);
  Crc32 crc;
  // The checksum covers the chunk's type and data but not its length, which is therefore put in
  // front afterwards. The length 0x0D is 13: two sides of 4 bytes and 5 bytes of format fields.
  crc.update(chunk);
  std::string bytes = "\x89PNG\r\n\x1A\n";
  bytes += std::string("\x00\x00\x00\x0D", 4) + chunk;
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<char>((crc.value() >> shift) & 0xFF));
  }
  return bytes;
}

}  // namespace corvane::testing

/*
 * Checks that ImageHeader::read finds width and height in hand-built headers and gives nothing for
 * cut-off, unknown, empty or missing files. Small byte builders assemble one table of samples that
 * feeds both tests: the first compares sizes, the second uses the same bytes as seeds for
 * mutation. Samples go to disk first because the reader takes a path.
 */
#include <string>
#include <vector>

#include <PetArchiveTestSupport/PetArchiveFixtures.hpp>
#include <gtest/gtest.h>

#include <PetArchiveKit/ImageHeader.hpp>
#include <TestSupport/SeededFuzzing.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

// Most significant byte first, as box lengths need: 4032 is 0x0FC0 and becomes 00 00 0F C0.
std::string big32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return bytes;
}

// Least significant byte first: little(300, 2) gives 2C 01. Bytes above `width` are dropped
// silently, so the value must fit, and `width` may be at most 4 because a 32-bit value can't be
// shifted by 32.
std::string little(std::uint32_t value, int width) {
  std::string bytes;
  for (int index = 0; index < width; ++index) {
    bytes.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
  }
  return bytes;
}

// The length counts itself and the type, 8 bytes, besides the content, so `type` must have exactly
// four characters. An ispe box with 12 bytes of content is 20 long, and the ipco around it 28.
std::string box(const std::string& type, const std::string& content) {
  return big32(static_cast<std::uint32_t>(8 + content.size())) + type + content;
}

struct Case {
  const char* label;
  std::string bytes;
  std::optional<ImageSize> expected;
};

// A header of every format, and a few files that are none.
std::vector<Case> samples() {
  const std::string fullBoxHead(4, '\0');
  // Several rows hold the size indirectly. The top-down bitmap stores height -480, the JPEG puts
  // the height 03 00 before the width 04 00, and both the lossless and the extended WebP store
  // each side less one. Explicit lengths on literals keep embedded zero bytes, where a plain
  // literal would end.
  return {
      {"png", testing::pngHeader(1536, 1024), ImageSize{1536, 1024}},
      {"gif", "GIF89a" + little(300, 2) + little(200, 2) + std::string(4, '\0'),
       ImageSize{300, 200}},
      {"bmp, bottom-up",
       "BM" + std::string(12, '\0') + little(40, 4) + little(640, 4) + little(480, 4),
       ImageSize{640, 480}},
      {"bmp, top-down",
       "BM" + std::string(12, '\0') + little(40, 4) + little(640, 4) +
           little(static_cast<std::uint32_t>(-480), 4),
       ImageSize{640, 480}},
      {"jpeg after an APP segment",
       std::string("\xFF\xD8\xFF\xE0", 4) + std::string("\x00\x06", 2) + "JFIF" +
           std::string("\xFF\xC0\x00\x11\x08", 5) + std::string("\x03\x00\x04\x00", 4) +
           std::string(12, '\0'),
       ImageSize{1024, 768}},
      {"webp lossless",
       "RIFF" + little(100, 4) + "WEBPVP8L" + little(10, 4) + "\x2F" +
           little((799U) | (599U << 14), 4),
       ImageSize{800, 600}},
      {"webp extended",
       "RIFF" + little(100, 4) + "WEBPVP8X" + little(10, 4) + little(0, 4) + little(1023, 3) +
           little(767, 3),
       ImageSize{1024, 768}},
      {"webp lossy",
       "RIFF" + little(100, 4) + "WEBPVP8 " + little(10, 4) + std::string("\0\0\0\x9D\x01\x2A", 6) +
           little(320, 2) + little(240, 2),
       ImageSize{320, 240}},
      {"tiff, little-endian",
       std::string("II*\0", 4) + little(8, 4) + little(2, 2) + little(256, 2) + little(3, 2) +
           little(1, 4) + little(500, 4) + little(257, 2) + little(4, 2) + little(1, 4) +
           little(400, 4),
       ImageSize{500, 400}},
      {"heic",
       box("ftyp", "heic" + big32(0)) +
           box("meta",
               fullBoxHead + box("hdlr", std::string(20, '\0')) +
                   box("iprp", box("ipco", box("ispe", fullBoxHead + big32(4032) + big32(3024))))),
       ImageSize{4032, 3024}},
      {"cut-off png", testing::pngHeader(10, 10).substr(0, 20), std::nullopt},
      {"unknown", "hello world, no image", std::nullopt},
      {"empty", "", std::nullopt},
  };
}

TEST(ImageHeaderTests, EachFormatGivesItsSizeFromTheHeader) {
  testing::TemporaryDirectory folder;
  for (const Case& item : samples()) {
    const std::string path = folder.writeFile("image", item.bytes);
    EXPECT_EQ(ImageHeader::read(path), item.expected) << item.label;
  }
  EXPECT_EQ(ImageHeader::read(folder / "missing"), std::nullopt);
}

// Images come from packs anyone can make: mutated headers of every format give a size or nothing,
// the same size each time they are read.
TEST(ImageHeaderTests, MutatedHeadersGiveASizeOrNothing) {
  std::vector<std::string> corpus;
  for (const Case& item : samples()) {
    corpus.push_back(item.bytes);
  }
  const testing::TemporaryDirectory folder;
  const std::string path = folder / "image";
  testing::fuzz(corpus, [&](std::string_view input) {
    folder.writeFile("image", input);
    // Two reads of an unchanged file must agree; a difference would point to a result taken from
    // bytes that were never filled in.
    EXPECT_EQ(ImageHeader::read(path), ImageHeader::read(path));
  });
}

}  // namespace
}  // namespace corvane
